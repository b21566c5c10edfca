// Placeholder pages until the notes screens land; the notes feature replaces this file.
import { createElement } from "react";
import { AppLayout } from "@/components/layout/app-layout";

function Placeholder({ title }: { title: string }) {
  return createElement(
    AppLayout,
    null,
    createElement(
      "div",
      { className: "p-6" },
      createElement("h1", { className: "text-2xl font-semibold" }, title),
    ),
  );
}

export function NotesPage() {
  return createElement(Placeholder, { title: "Notes" });
}

export function NotePage() {
  return createElement(Placeholder, { title: "Note" });
}

export function TagsPage() {
  return createElement(Placeholder, { title: "Tags" });
}
