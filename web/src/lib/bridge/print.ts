import { invokeRaw } from "./commands";
import type { FsOptions } from "./fs";

/**
 * Prints `html` into a PDF file at `path` (relative to `baseDir` when one is given), through the
 * shell's own printing; the path passes the same scope as a file write. Resolves once the file
 * is written; rejects with the shell's plain text.
 */
export async function printHtmlToPdf(html: string, path: string, options?: FsOptions): Promise<void> {
  await invokeRaw(
    "shell.print.to_pdf",
    options?.baseDir ? { html, path, baseDir: options.baseDir } : { html, path },
  );
}
