import { useState, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Button } from "./button";
import { useConfirm } from "./confirm-dialog";
import { Dialog, DialogClose, DialogContent, DialogDescription, DialogTitle } from "./dialog";
import { installFocusMemory } from "./focus-memory";
import { Sheet, SheetContent, SheetDescription, SheetTitle } from "./sheet";

type Close = "Escape" | "Cancel" | "Confirm";

function StateDialog({ onCloseAutoFocus }: { onCloseAutoFocus?: (event: Event) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button onClick={() => setOpen(true)}>Open</Button>
      <input aria-label="Elsewhere" />
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent onCloseAutoFocus={onCloseAutoFocus}>
          <DialogTitle>Question</DialogTitle>
          <DialogDescription>Asked</DialogDescription>
          <DialogClose asChild>
            <Button>Cancel</Button>
          </DialogClose>
          <Button onClick={() => setOpen(false)}>Confirm</Button>
        </DialogContent>
      </Dialog>
    </>
  );
}

function StateConfirm() {
  const confirm = useConfirm();
  return (
    <>
      <Button onClick={() => void confirm.ask("Delete it?", "Confirm")}>Open</Button>
      {confirm.element}
    </>
  );
}

function StateSheet() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button onClick={() => setOpen(true)}>Open</Button>
      <Sheet open={open} onOpenChange={setOpen}>
        <SheetContent>
          <SheetTitle>Drawer</SheetTitle>
          <SheetDescription>Links</SheetDescription>
          <Button onClick={() => setOpen(false)}>Cancel</Button>
          <Button onClick={() => setOpen(false)}>Confirm</Button>
        </SheetContent>
      </Sheet>
    </>
  );
}

const openDialog = () => document.querySelector<HTMLElement>("[role=dialog], [role=alertdialog]");

const kinds: Array<[string, () => ReactNode]> = [
  ["dialog", () => <StateDialog />],
  ["confirmation", () => <StateConfirm />],
  ["sheet", () => <StateSheet />],
];
const closes: Close[] = ["Escape", "Cancel", "Confirm"];

let uninstall: () => void;
beforeEach(() => {
  uninstall = installFocusMemory();
});
afterEach(() => uninstall());

describe("a dialog opened from state", () => {
  it.each(kinds.flatMap(([kind, make]) => closes.map((close) => ({ kind, make, close }))))(
    "$kind closed by $close gives the focus back to its opener",
    async ({ make, close }) => {
      const user = userEvent.setup();
      render(<>{make()}</>);
      const opener = screen.getByRole("button", { name: "Open" });
      opener.focus();
      await user.keyboard("{Enter}");
      await waitFor(() => expect(openDialog()?.contains(document.activeElement)).toBe(true));
      if (close === "Escape") await user.keyboard("{Escape}");
      else await user.click(screen.getByRole("button", { name: close }));
      await waitFor(() => expect(openDialog()).toBeNull());
      await waitFor(() => expect(document.activeElement).toBe(opener));
    },
  );

  it("keeps the focus where a consumer that prevents the default put it", async () => {
    const user = userEvent.setup();
    const keep = (event: Event) => {
      event.preventDefault();
      screen.getByLabelText("Elsewhere").focus();
    };
    render(<StateDialog onCloseAutoFocus={keep} />);
    screen.getByRole("button", { name: "Open" }).focus();
    await user.keyboard("{Enter}");
    await screen.findByRole("dialog");
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await new Promise((resolve) => requestAnimationFrame(resolve));
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(document.activeElement).toBe(screen.getByLabelText("Elsewhere"));
  });
});
