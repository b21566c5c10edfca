import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/card";
import { Separator } from "@/components/ui/separator";

const chip = "shrink-0 rounded-md bg-muted px-2 py-0.5 font-mono text-xs";

const quickReference = [
  ["**bold**", "Wrap text with double asterisks for emphasis."],
  ["*italic*", "Single asterisks or underscores make text italic."],
  ["`code`", "Use backticks for inline code snippets or commands."],
  ["> quote", "Add inspirational callouts or references with blockquotes."],
  ["[text](url)", "Link to resources right from your notes."],
];

// Only combinations the page binds itself.
const shortcuts = [
  ["Search notes", "Ctrl+K"],
  ["Open or close the assistant", "Ctrl+J"],
  ["Save the open note", "Ctrl+S"],
  ["Save everything", "Ctrl+Shift+S"],
  ["Import Markdown files", "Ctrl+O"],
  ["Find in the note", "Ctrl+F"],
  ["Find and replace", "Ctrl+H"],
  ["Undo in a text field", "Ctrl+Z"],
  ["Redo in a text field", "Ctrl+Shift+Z or Ctrl+Y"],
  ["Create checkbox", "- [ ]"],
];

const templates = [
  ["## Meeting Notes", "Capture attendees, the agenda and action items with headings and task lists."],
  ["### Daily Log", "Give each day a heading and keep what happened in bullet lists."],
  ["#### Idea Vault", "Collect quotes, images and code blocks while ideas are fresh."],
];

export function QuickReferencePanel() {
  return (
    <div tabIndex={0} className="flex h-full flex-col gap-4 overflow-y-auto p-4 md:p-6">
      <Card className="gap-3 py-4">
        <CardHeader className="px-4">
          <CardTitle className="text-base">Quick Reference</CardTitle>
        </CardHeader>
        <CardContent className="space-y-2 px-4">
          {quickReference.map(([syntax, text]) => (
            <div key={syntax} className="flex items-start gap-3 text-sm">
              <code className={chip}>{syntax}</code>
              <span className="text-muted-foreground">{text}</span>
            </div>
          ))}
        </CardContent>
      </Card>
      <Card className="gap-3 py-4">
        <CardHeader className="px-4">
          <CardTitle className="text-base">Keyboard Shortcuts</CardTitle>
        </CardHeader>
        <CardContent className="px-4">
          <dl className="space-y-2 text-sm">
            {shortcuts.map(([action, keys]) => (
              <div key={action} className="flex items-center justify-between gap-3">
                <dt className="text-muted-foreground">{action}</dt>
                <dd>
                  <kbd className={chip}>{keys}</kbd>
                </dd>
              </div>
            ))}
          </dl>
        </CardContent>
      </Card>
      <Card className="gap-3 py-4">
        <CardHeader className="px-4">
          <CardTitle className="text-base">Templates &amp; Tips</CardTitle>
        </CardHeader>
        <CardContent className="space-y-3 px-4 text-sm">
          <h3 className="font-medium">Starter Templates</h3>
          {templates.map(([syntax, text]) => (
            <div key={syntax} className="flex items-start gap-3">
              <code className={chip}>{syntax}</code>
              <span className="text-muted-foreground">{text}</span>
            </div>
          ))}
          <Separator />
          <h3 className="font-medium">Export Tips</h3>
          <p className="text-muted-foreground">
            Give fenced code blocks a language, such as ```javascript, so they keep their highlighting.
          </p>
          <p className="text-muted-foreground">
            Use heading levels from # down to ### to give long notes a clear outline.
          </p>
          <p className="text-muted-foreground">
            Link related notes to see them on the Constellations page, and pin images to Vision Boards.
          </p>
        </CardContent>
      </Card>
    </div>
  );
}
