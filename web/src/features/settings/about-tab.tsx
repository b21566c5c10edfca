import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardFooter, CardHeader, CardTitle } from "@/components/ui/card";
import { Separator } from "@/components/ui/separator";
import { toast } from "@/components/ui/use-toast";
import { issueTrackerUrl } from "@/components/layout/sections";
import { version as appVersion } from "../../../package.json";

export function AboutTab() {
  const copyLink = () => {
    // Not awaited: the toast confirms the request, and a refused clipboard has nothing to undo.
    navigator.clipboard?.writeText(window.location.origin).catch(() => {});
    toast({ title: "Link copied", description: "App link copied to clipboard" });
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>About Plumea</CardTitle>
        <CardDescription>App information and links</CardDescription>
      </CardHeader>
      <CardContent className="space-y-6">
        <div className="space-y-1">
          <h3 className="font-wordmark text-xl font-semibold">Plumea</h3>
          <p className="text-sm text-muted-foreground">Version {appVersion}</p>
          <p className="text-sm">
            A local-first note-taking app with Markdown editing, tasks, visual boards, and AI tools.
          </p>
        </div>
        <Separator />
        <div className="space-y-2">
          <h3 className="font-medium">Share Plumea</h3>
          <Button variant="outline" onClick={copyLink}>
            Copy Link
          </Button>
        </div>
        <Separator />
        <div className="space-y-2">
          <h3 className="font-medium">Support</h3>
          <div className="flex flex-col gap-1 text-sm">
            {/* Plain links: the cheat sheet is loaded afresh. */}
            <a href="/markdown-cheatsheet" className="text-primary-text underline-offset-4 hover:underline">
              Markdown Cheatsheet
            </a>
            <a
              href={issueTrackerUrl}
              target="_blank"
              rel="noopener noreferrer"
              className="text-primary-text underline-offset-4 hover:underline"
            >
              Report an Issue
            </a>
          </div>
        </div>
      </CardContent>
      <CardFooter className="border-t border-border pt-6 text-xs text-muted-foreground">
        © {new Date().getFullYear()} Plumea. All rights reserved.
      </CardFooter>
    </Card>
  );
}
