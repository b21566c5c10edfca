import { useState } from "react";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, it } from "vitest";
import type { Tag } from "@/lib/storage";
import { TagSelector } from "./TagSelector";

const tags: Tag[] = [
  { id: "1", name: "Personal", color: "#9b87f5" },
  { id: "2", name: "Work", color: "#0EA5E9" },
];

function Chooser() {
  const [chosen, setChosen] = useState<Tag[]>([tags[1]]);
  return <TagSelector tags={tags} chosen={chosen} onChange={setChosen} />;
}

it("is a named dialog holding a named group of toggle buttons, one per tag", async () => {
  const user = userEvent.setup();
  render(<Chooser />);
  await user.click(screen.getByRole("button", { name: "Work" }));
  const dialog = await screen.findByRole("dialog", { name: "Select Tags" });
  const group = within(dialog).getByRole("group", { name: "Select Tags" });
  expect(within(group).getByRole("button", { name: "Personal" })).toHaveAttribute("aria-pressed", "false");
  expect(within(group).getByRole("button", { name: "Work" })).toHaveAttribute("aria-pressed", "true");
  expect(within(dialog).queryAllByRole("menuitemcheckbox")).toHaveLength(0);

  await user.click(within(group).getByRole("button", { name: "Personal" }));
  expect(within(group).getByRole("button", { name: "Personal" })).toHaveAttribute("aria-pressed", "true");
  expect(screen.getByRole("button", { name: "2 tags" })).toBeInTheDocument();
});
