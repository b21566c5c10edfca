import { describe, expect, it } from "vitest";
import { NoteJournal } from "./noteJournal";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A work whose end the test decides. */
function controlled(log: string[], name: string) {
  let finish!: () => void;
  let fail!: (error: Error) => void;
  const work = () => {
    log.push(`${name} starts`);
    return new Promise<string>((resolve, reject) => {
      finish = () => {
        log.push(`${name} ends`);
        resolve(name);
      };
      fail = (error) => {
        log.push(`${name} fails`);
        reject(error);
      };
    });
  };
  return { work, finish: () => finish(), fail: (error: Error) => fail(error) };
}

describe("NoteJournal.exclusive", () => {
  it("starts a work in the caller's turn when nothing else runs", () => {
    const journal = new NoteJournal();
    const log: string[] = [];
    void journal.exclusive(controlled(log, "save").work);
    expect(log).toEqual(["save starts"]);
  });

  it("starts each later work only once the ones before it ended, whatever their outcome", async () => {
    const journal = new NoteJournal();
    const log: string[] = [];
    const first = controlled(log, "first");
    const second = controlled(log, "second");
    const third = controlled(log, "third");
    const firstRun = journal.exclusive(first.work);
    const secondRun = journal.exclusive(second.work);
    const thirdRun = journal.exclusive(third.work);
    await settle();
    expect(log).toEqual(["first starts"]);
    first.fail(new Error("refused"));
    await expect(firstRun).rejects.toThrow("refused");
    await settle();
    expect(log).toEqual(["first starts", "first fails", "second starts"]);
    second.finish();
    await expect(secondRun).resolves.toBe("second");
    await settle();
    third.finish();
    await expect(thirdRun).resolves.toBe("third");
    expect(log).toEqual([
      "first starts",
      "first fails",
      "second starts",
      "second ends",
      "third starts",
      "third ends",
    ]);
  });

  it("starts at once again once the journal is idle, and a work that throws is only rejected", async () => {
    const journal = new NoteJournal();
    const log: string[] = [];
    const first = controlled(log, "first");
    const run = journal.exclusive(first.work);
    first.finish();
    await run;
    await settle();
    const throwing = journal.exclusive(() => {
      throw new Error("at once");
    });
    await expect(throwing).rejects.toThrow("at once");
    await settle();
    void journal.exclusive(controlled(log, "later").work);
    expect(log).toEqual(["first starts", "first ends", "later starts"]);
  });
});
