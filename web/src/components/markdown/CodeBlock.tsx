import { Highlight, themes } from "prism-react-renderer";

/** Fenced code with a language, one line element per line and one span per token. */
export function CodeBlock({ code, language }: { code: string; language: string }) {
  return (
    <Highlight code={code} language={language} theme={themes.nightOwl}>
      {({ className, style, tokens, getLineProps, getTokenProps }) => (
        <pre className={`markdown-code-block ${className}`} style={style}>
          {tokens.map((line, lineIndex) => (
            <div key={lineIndex} {...getLineProps({ line })}>
              {line.map((token, tokenIndex) => (
                <span key={tokenIndex} {...getTokenProps({ token })} />
              ))}
            </div>
          ))}
        </pre>
      )}
    </Highlight>
  );
}
