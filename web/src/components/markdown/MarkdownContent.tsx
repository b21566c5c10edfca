import { memo, useMemo } from "react";
import clsx from "clsx";
import { followInNoteLink } from "./inNoteLinks";
import { markdownTree } from "./markdownTree";
import { renderTree } from "./renderTree";
import "./markdown.css";

/** The box every rendered note or reply sits in; in-note links scroll within it. */
export function MarkdownFrame({
  className,
  children,
  ref,
  onTargetNotDrawn,
}: {
  className?: string;
  children: React.ReactNode;
  ref?: React.Ref<HTMLDivElement>;
  /** An in-note link's target is not drawn: the preview brings it in. */
  onTargetNotDrawn?: (href: string) => void;
}) {
  return (
    <div
      ref={ref}
      className={clsx("markdown-content", className)}
      onClick={(event) => followInNoteLink(event, onTargetNotDrawn)}
    >
      {children}
    </div>
  );
}

/** The page's one Markdown renderer: note previews and the assistant's replies. */
export const MarkdownContent = memo(function MarkdownContent({
  content,
  className,
}: {
  content: string;
  className?: string;
}) {
  const rendered = useMemo(() => renderTree(markdownTree(content)), [content]);
  return <MarkdownFrame className={className}>{rendered}</MarkdownFrame>;
});
