import { useState } from "react";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Label } from "@/components/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { toast } from "@/components/ui/use-toast";
import { directoryStore, isDesktopEnvironment, useFileSystem, useNotes } from "@/lib/storage";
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

export function DataCard() {
  const { notes, notesStatus } = useNotes();
  const { rootHandle } = useFileSystem();
  const [format, setFormat] = useState<ExportFormat>("markdown");

  const runExport = async () => {
    const stamp = new Date().toISOString().replace(/[:.]/g, "-");
    const file =
      format === "markdown"
        ? { text: notesAsMarkdown(notes), type: "text/markdown", name: `plumea-notes-${stamp}.md` }
        : format === "json"
          ? { text: notesAsJson(notes), type: "application/json", name: `plumea-notes-${stamp}.json` }
          : { text: notesAsHtml(notes), type: "text/html", name: `plumea-notes-${stamp}.html` };
    if (format === "pdf") {
      printAsPdf(file.text);
    } else if (isDesktopEnvironment() && rootHandle) {
      // The desktop window has no downloads: the file goes into the storage root's sidecar folder.
      try {
        await directoryStore.writeBlob(
          rootHandle,
          [".plumea", "exports", file.name],
          new Blob([file.text], { type: file.type }),
        );
      } catch (error) {
        console.error("Export failed", error);
        toast({
          title: "Export failed",
          description:
            error instanceof Error && error.message ? error.message : "Plumea could not write the export.",
          variant: "destructive",
        });
        return;
      }
    } else {
      download(file.text, file.type, file.name);
    }
    toast({ title: "Export successful", description: `Your data has been exported in ${format} format.` });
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
