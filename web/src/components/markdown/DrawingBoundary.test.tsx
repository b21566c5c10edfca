import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { DrawingBoundary } from "./DrawingBoundary";

afterEach(cleanup);

function Drawn({ content }: { content: string }) {
  if (content.includes("bad")) throw new RangeError("Maximum call stack size exceeded");
  return <p>{content}</p>;
}

function Page({ first, second }: { first: string; second: string }) {
  return (
    <>
      <textarea aria-label="Note content" defaultValue="typed, not saved" />
      {[first, second].map((content, index) => (
        <DrawingBoundary key={index} subject="This reply" content={content}>
          <Drawn content={content} />
        </DrawingBoundary>
      ))}
    </>
  );
}

it("keeps a fault in its own box, leaves the rest as it was, and draws a new text afresh", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  const { rerender } = render(<Page first="a bad reply" second="a good reply" />);
  expect(screen.getByRole("alert")).toHaveTextContent(
    "This reply could not be drawn. Its text is kept as it is.",
  );
  expect(screen.getByText("a good reply")).toBeInTheDocument();
  expect(screen.getByRole("textbox", { name: "Note content" })).toHaveValue("typed, not saved");

  rerender(<Page first="a bad reply" second="a good reply, longer" />);
  expect(screen.getAllByRole("alert")).toHaveLength(1);
  rerender(<Page first="a mended reply" second="a good reply, longer" />);
  expect(screen.queryByRole("alert")).toBeNull();
  expect(screen.getByText("a mended reply")).toBeInTheDocument();
});
