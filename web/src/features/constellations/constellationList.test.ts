import { expect, it } from "vitest";
import { listGroups, UNTAGGED_GROUP } from "./constellationList";
import { layoutConstellation } from "./layout";

const tags = [
  { id: "t1", name: "Work", color: "#0ea5e9" },
  { id: "t2", name: "Ideas", color: "#10b981" },
  { id: "t3", name: "Empty", color: "#f97316" },
];
const tag = (id: string) => tags.find((candidate) => candidate.id === id)!;
const notes = [
  { id: "a.md", title: "Plan", tags: [tag("t1"), tag("t2")] },
  { id: "b.md", title: "Budget", tags: [tag("t1")] },
  { id: "c.md", title: "Loose", tags: [] },
  // A tag the folder no longer knows draws no star and links to none.
  { id: "d.md", title: "Orphan", tags: [{ id: "gone", name: "Gone", color: "#000000" }] },
];
const links = [
  { sourceId: "a.md", targetId: "b.md", strength: 0.5 },
  { sourceId: "b.md", targetId: "a.md", strength: 0.5 },
  { sourceId: "a.md", targetId: "c.md", strength: 0.4 },
  { sourceId: "c.md", targetId: "a.md", strength: 0.4 },
];
const map = (showContent: boolean) =>
  layoutConstellation({
    notes,
    tags,
    contentLinks: links,
    showContent,
    width: 800,
    height: 600,
    random: () => 0.5,
  });

const summary = (showContent: boolean) =>
  listGroups(map(showContent)).map((group) => [
    group.name,
    group.notes().map((note) => `${note.title}:${note.similar}`),
  ]);

it("lists every tag in order with its notes and their similar-note counts, then the untagged notes", () => {
  expect(summary(true)).toEqual([
    ["Work", ["Plan:2", "Budget:1"]],
    ["Ideas", ["Plan:2"]],
    ["Empty", []],
    [UNTAGGED_GROUP, ["Loose:1", "Orphan:0"]],
  ]);
});

it("counts no similar notes while content links are off", () => {
  expect(summary(false)).toEqual([
    ["Work", ["Plan:0", "Budget:0"]],
    ["Ideas", ["Plan:0"]],
    ["Empty", []],
    [UNTAGGED_GROUP, ["Loose:0", "Orphan:0"]],
  ]);
});

it("carries the map's node ids and the note ids for opening", () => {
  const [work] = listGroups(map(true));
  expect(work.nodeId).toBe("tag-t1");
  expect(work.notes()[0]).toEqual({ nodeId: "note-a.md", noteId: "a.md", title: "Plan", similar: 2 });
});

it("leaves out the untagged group when every note has a tag, and is empty for an empty map", () => {
  const tagged = layoutConstellation({
    notes: [notes[0]],
    tags,
    contentLinks: [],
    showContent: true,
    width: 800,
    height: 600,
    random: () => 0.5,
  });
  expect(listGroups(tagged).map((group) => group.name)).toEqual(["Work", "Ideas", "Empty"]);
  expect(listGroups({ nodes: [], links: [] })).toEqual([]);
});

it("lists a note once under a tag it carries twice", () => {
  const twice = layoutConstellation({
    notes: [{ id: "x.md", title: "Twice", tags: [tag("t1"), tag("t1")] }],
    tags,
    contentLinks: [],
    showContent: true,
    width: 800,
    height: 600,
    random: () => 0.5,
  });
  expect(
    listGroups(twice)[0]
      .notes()
      .map((note) => note.title),
  ).toEqual(["Twice"]);
  expect(listGroups(twice)[0].count).toBe(1);
});

it("counts each group's notes without making them, and makes a group's notes only when asked, once", () => {
  const asked: string[] = [];
  const groups = listGroups(map(true), (nodeId) => {
    asked.push(nodeId);
    return 0;
  });
  expect(groups.map((group) => [group.name, group.count])).toEqual([
    ["Work", 2],
    ["Ideas", 1],
    ["Empty", 0],
    [UNTAGGED_GROUP, 2],
  ]);
  expect(asked).toEqual([]);
  const ideas = groups[1].notes();
  expect(asked).toEqual(["note-a.md"]);
  expect(groups[1].notes()).toBe(ideas);
  expect(groups.map((group) => group.notes().length)).toEqual([2, 1, 0, 2]);
});
