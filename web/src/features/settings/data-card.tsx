import { useState } from "react";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Label } from "@/components/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { toast } from "@/components/ui/use-toast";
import { print } from "@/lib/bridge";
import {
  directoryStore,
  isDesktopEnvironment,
  useFileSystem,
  useNotes,
  type DesktopRoot,
} from "@/lib/storage";
import { notesAsHtml, notesAsJson, notesAsMarkdown, type ExportFormat } from "./data-export";

const formats: { value: ExportFormat; label: string }[] = [
  { value: "markdown", label: "Markdown (.md)" },
  { value: "json", label: "JSON" },
  { value: "pdf", label: "PDF" },
  { value: "html", label: "HTML" },
];

function download(text: string, type: string, fileName: string) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const anchor = document.createElement("a");
  anchor.href = url;
  anchor.download = fileName;
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

/** PDF goes through the print dialog of the HTML export, where "Save as PDF" writes the file. */
function printAsPdf(html: string) {
  const frame = document.createElement("iframe");
  frame.setAttribute("sandbox", "allow-modals allow-same-origin");
  frame.style.position = "fixed";
  frame.style.width = "0";
  frame.style.height = "0";
  frame.style.border = "0";
  frame.srcdoc = html;
  frame.onload = () => {
    frame.contentWindow?.print();
    setTimeout(() => frame.remove(), 1000);
  };
  document.body.appendChild(frame);
}

const EXPORTS = [".plumea", "exports"];

interface ExportFile {
  text: string;
  type: string;
  name: string;
}

function exportFile(format: ExportFormat, notes: Parameters<typeof notesAsMarkdown>[0]): ExportFile {
  const stamp = new Date().toISOString().replace(/[:.]/g, "-");
  if (format === "markdown")
    return { text: notesAsMarkdown(notes), type: "text/markdown", name: `plumea-notes-${stamp}.md` };
  if (format === "json")
    return { text: notesAsJson(notes), type: "application/json", name: `plumea-notes-${stamp}.json` };
  // The PDF is printed from the HTML export.
  const extension = format === "pdf" ? "pdf" : "html";
  return { text: notesAsHtml(notes), type: "text/html", name: `plumea-notes-${stamp}.${extension}` };
}

/** Where a desktop export lands, as the toast names it. */
function exportLocation(root: DesktopRoot, name: string): string {
  const inRoot = [...EXPORTS, name].join("/");
  return root.baseDir ? `${inRoot} in ${root.name}` : `${root.path.replace(/\/+$/, "")}/${inRoot}`;
}

// The desktop window has no downloads and no print dialog: the file goes into the storage
// root's sidecar folder, a PDF printed there by the shell.
async function writeDesktopExport(root: DesktopRoot, format: ExportFormat, file: ExportFile): Promise<void> {
  if (format !== "pdf") {
    await directoryStore.writeBlob(root, [...EXPORTS, file.name], new Blob([file.text], { type: file.type }));
    return;
  }
  await directoryStore.ensurePath(root, EXPORTS);
  const path = `${root.path.replace(/\/+$/, "")}/${[...EXPORTS, file.name].join("/")}`;
  await print.printHtmlToPdf(file.text, path, root.baseDir ? { baseDir: root.baseDir } : undefined);
}

export function DataCard() {
  const { notesWithBodies, notesStatus } = useNotes();
  const { rootHandle } = useFileSystem();
  const [format, setFormat] = useState<ExportFormat>("markdown");

  const runExport = async () => {
    // The export holds every note's text, those still being read included.
    const file = exportFile(format, await notesWithBodies());
    if (isDesktopEnvironment() && rootHandle?.kind === "desktop") {
      try {
        await writeDesktopExport(rootHandle, format, file);
      } catch (error) {
        console.error("Export failed", error);
        const text = error instanceof Error ? error.message : typeof error === "string" ? error : "";
        toast({
          title: "Export failed",
          description: text || "Plumea could not write the export.",
          variant: "destructive",
        });
        return;
      }
      toast({
        title: "Export successful",
        description: `Your data has been exported in ${format} format to ${exportLocation(rootHandle, file.name)}.`,
      });
      return;
    }
    if (format === "pdf") {
      printAsPdf(file.text);
      toast({ title: "Export successful", description: `Your data has been exported in ${format} format.` });
      return;
    }
    download(file.text, file.type, file.name);
    toast({
      title: "Export successful",
      description: `Your data has been exported in ${format} format as ${file.name}.`,
    });
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Data</CardTitle>
        <CardDescription>Export your local data.</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-wrap items-end gap-3">
        <div className="min-w-48 space-y-2">
          <Label htmlFor="export-format">Export Data</Label>
          <Select value={format} onValueChange={(value) => setFormat(value as ExportFormat)}>
            <SelectTrigger id="export-format">
              <SelectValue placeholder="Select format" />
            </SelectTrigger>
            <SelectContent>
              {formats.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        {/* An export taken while the notes are still being read would silently miss some. */}
        <Button onClick={runExport} disabled={notesStatus === "loading"}>
          Export
        </Button>
      </CardContent>
    </Card>
  );
}
