import type { Components } from "hast-util-to-jsx-runtime";
import type { ReactNode } from "react";
import clsx from "clsx";
import { CodeBlock } from "./CodeBlock";
import { isInNoteLink } from "./inNoteLinks";

const LANGUAGE_CLASS = /(?:^|\s)language-(\S+)/;

function languageOf(className: string | undefined): string | null {
  return LANGUAGE_CLASS.exec(className ?? "")?.[1] ?? null;
}

function classText(value: unknown): string | undefined {
  if (Array.isArray(value)) return value.join(" ");
  return typeof value === "string" ? value : undefined;
}

type HastLike = {
  type: string;
  tagName?: string;
  properties?: Record<string, unknown>;
  children?: HastLike[];
};

/** A pre whose code names a language is drawn by the highlighter alone, without a second pre. */
function holdsHighlightedCode(node: HastLike | undefined): boolean {
  const elements = (node?.children ?? []).filter((child) => child.type === "element");
  return (
    elements.length === 1 &&
    elements[0].tagName === "code" &&
    languageOf(classText(elements[0].properties?.className)) !== null
  );
}

function textOf(children: ReactNode): string {
  if (typeof children === "string" || typeof children === "number") return String(children);
  if (Array.isArray(children)) return children.map(textOf).join("");
  return "";
}

/** Each component is handed its syntax node too; it must not reach the DOM. */
function withoutNode<P extends { node?: unknown }>(props: P): Omit<P, "node"> {
  const rest = { ...props };
  delete rest.node;
  return rest;
}

/** How the preview draws links, code, tables and images. */
export const markdownComponents: Partial<Components> = {
  // Links within the note scroll the preview (see followInNoteLink); all others open outside.
  a: (props) =>
    isInNoteLink(props.href) ? (
      <a {...withoutNode(props)} />
    ) : (
      <a {...withoutNode(props)} target="_blank" rel="noopener noreferrer" />
    ),
  pre: ({ node, children, ...props }) =>
    holdsHighlightedCode(node as HastLike | undefined) ? <>{children}</> : <pre {...props}>{children}</pre>,
  code: (allProps) => {
    const { className, children, ...props } = withoutNode(allProps);
    const language = languageOf(className);
    if (language === null) {
      return (
        <code className={className} {...props}>
          {children}
        </code>
      );
    }
    return <CodeBlock language={language} code={textOf(children).replace(/\n$/, "")} />;
  },
  table: (props) => (
    <div className="markdown-table-wrapper">
      <table {...withoutNode(props)} />
    </div>
  ),
  img: (allProps) => {
    const { alt, className, ...props } = withoutNode(allProps);
    return <img {...props} alt={alt ?? ""} loading="lazy" className={clsx(className, "markdown-image")} />;
  },
};
