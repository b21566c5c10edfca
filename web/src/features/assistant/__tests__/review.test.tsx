import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import type { Proposal } from "../proposals/types";
import { ProposalCard } from "../review/ProposalCard";
import { compactDiffRows, countChanges, lineDiffRows, withContextRows } from "../review/diffRows";
import { mergeProposalEdits, proposalFieldRows } from "../review/fieldRows";

// The dialog cases type through several fields: give them room on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const lines = (count: number, change?: { at: number; text: string }) =>
  Array.from({ length: count }, (_, i) => (change && i === change.at ? change.text : `line ${i + 1}`)).join("\n") + "\n";

describe("diff rows", () => {
  it("shows a new note as added lines numbered from 1, with no empty last row", () => {
    expect(lineDiffRows("", "a\nb\n")).toEqual([
      { type: "added", text: "a", afterLine: 1 },
      { type: "added", text: "b", afterLine: 2 },
    ]);
    expect(lineDiffRows("", "a\nb")).toHaveLength(2);
  });

  it("folds far unchanged lines around one changed line of a 40-line note", () => {
    const rows = withContextRows(lineDiffRows(lines(40), lines(40, { at: 19, text: "changed" })));
    expect(rows.map((row) => (row.type === "gap" ? row.text : row.type))).toEqual([
      "16 unchanged lines",
      "context",
      "context",
      "context",
      "removed",
      "added",
      "context",
      "context",
      "context",
      "17 unchanged lines",
    ]);
    expect(rows[4]).toEqual({ type: "removed", text: "line 20", beforeLine: 20 });
    expect(countChanges(rows)).toEqual({ added: 1, removed: 1 });
    expect(withContextRows(lineDiffRows("same\n", "same\n"))).toEqual([{ type: "gap", text: "1 unchanged line" }]);
  });

  it.each([
    [8, 2],
    [7, 1],
    [6, 0],
  ])("%i changed rows show six on the card and count %i more", (changed, hidden) => {
    const compact = compactDiffRows(lineDiffRows("", lines(changed)));
    expect(compact.rows).toHaveLength(6);
    expect(compact.hidden).toBe(hidden);
  });
});

describe("field rows and edits", () => {
  const list: Proposal = { kind: "create_todo_list", title: "Shop", date: "2024-05-01", time: "12:00", items: [] };
  const change: Proposal = { kind: "update_todo_list", listId: "l", listTitle: "Shop", title: "Market" };
  const entry: Proposal = { kind: "create_calendar_entry", path: "D.md", title: "D", date: "2024-05-01", time: "08:00", content: "", folder: "" };

  it("shows empty items and notes as None, and the separator before each item", () => {
    expect(proposalFieldRows(list)).toContainEqual({ label: "Items", value: "None" });
    expect(proposalFieldRows(entry)).toContainEqual({ label: "Notes", value: "None" });
    expect(
      proposalFieldRows({ ...list, items: [{ content: "Milk", checked: true, time: "12:00" }] }),
    ).toContainEqual({ label: "Items", value: "Done · Milk" });
  });

  it.each<[string, Proposal, Record<string, string>, Partial<Record<string, unknown>>]>([
    ["a cleared date keeps the offered one", entry, { date: "  ", time: " 09:15 " }, { date: "2024-05-01", time: "09:15" }],
    ["cleared content gives an empty note", { kind: "create_note", path: "N.md", title: "N", folder: "", content: "x" }, { content: "" }, { content: "" }],
    ["a cleared new title drops the rename", change, { title: " " }, { title: undefined }],
    ["a time typed as digits reads as hours and minutes", list, { time: "1346" }, { time: "13:46" }],
    ["a time typed with a meridiem reads as a clock time", entry, { time: "9:30 pm" }, { time: "21:30" }],
    ["a half-cleared time keeps the offered one", entry, { time: "--:00" }, { time: "08:00" }],
  ])("%s", (_name, offered, edits, expected) => {
    const merged = mergeProposalEdits(offered, edits) as unknown as Record<string, unknown>;
    for (const [key, value] of Object.entries(expected)) expect(merged[key]).toEqual(value);
  });
});

it("holds the user's version back while a typed time cannot be read, and says so beside the field", async () => {
  const list: Proposal = { kind: "create_todo_list", title: "Shop", date: "2024-05-01", time: "12:00", items: [] };
  const onApply = vi.fn();
  render(
    <TooltipProvider>
      <ProposalCard proposal={list} status="pending" outcome="" busy={false} onApply={onApply} onCancel={vi.fn()} onUndo={vi.fn()} />
    </TooltipProvider>,
  );
  await userEvent.click(screen.getByRole("button", { name: "Review" }));
  const dialog = await screen.findByRole("dialog");
  await userEvent.click(within(dialog).getByRole("button", { name: "Edit proposal" }));
  const field = within(dialog).getByLabelText("Time");
  await userEvent.clear(field);
  await userEvent.type(field, "2561");
  await userEvent.tab();
  expect(within(dialog).getByRole("alert")).toHaveTextContent('"2561" is not a time Plumea can read.');
  expect(within(dialog).getByRole("button", { name: "Apply my version" })).toBeDisabled();
  await userEvent.clear(field);
  await userEvent.type(field, "1346");
  await userEvent.click(within(dialog).getByRole("button", { name: "Apply my version" }));
  expect(onApply).toHaveBeenLastCalledWith({ ...list, time: "13:46" });
});

describe("the proposal card", () => {
  const edit: Proposal = { kind: "edit_note", path: "Plan.md", before: lines(3), after: lines(3, { at: 1, text: "new" }) };

  it("applies as offered, and the review dialog applies the user's version", async () => {
    const onApply = vi.fn();
    render(
      <TooltipProvider>
        <ProposalCard proposal={edit} status="pending" outcome="" busy={false} onApply={onApply} onCancel={vi.fn()} onUndo={vi.fn()} />
      </TooltipProvider>,
    );
    const card = screen.getByRole("region", { name: "Edit note: Plan.md" });
    expect(within(card).getByText("Waiting for you")).toBeInTheDocument();
    await userEvent.click(within(card).getByRole("button", { name: "Apply" }));
    expect(onApply).toHaveBeenLastCalledWith(edit);

    await userEvent.click(within(card).getByRole("button", { name: "Review" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("1 added, 1 removed")).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole("button", { name: "Edit proposal" }));
    const field = within(dialog).getByLabelText("New content");
    await userEvent.clear(field);
    await userEvent.type(field, "mine");
    await userEvent.click(within(dialog).getByRole("button", { name: "Apply my version" }));
    expect(onApply).toHaveBeenLastCalledWith({ ...edit, after: "mine" });
  });

  it("offers Undo only for an applied change that has one", () => {
    const undo: Proposal = { kind: "edit_note", path: "Plan.md", before: edit.after, after: edit.before };
    const { rerender } = render(
      <ProposalCard proposal={edit} status="applied" undo={undo} outcome="Applied the edit to Plan.md" busy={false} onApply={vi.fn()} onCancel={vi.fn()} onUndo={vi.fn()} />,
    );
    expect(screen.getByRole("button", { name: "Undo" })).toBeEnabled();
    expect(screen.getByText("Applied the edit to Plan.md")).toBeInTheDocument();
    rerender(
      <ProposalCard proposal={edit} status="undone" outcome="Applied the edit to Plan.md" busy={false} onApply={vi.fn()} onCancel={vi.fn()} onUndo={vi.fn()} />,
    );
    expect(screen.queryByRole("button", { name: "Undo" })).toBeNull();
    expect(screen.getByRole("button", { name: "See the change" })).toBeInTheDocument();
  });
});
