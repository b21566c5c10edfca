import { useState } from "react";
import { FolderOpen } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Spinner } from "@/components/ui/spinner";
import {
  notesLoadText,
  useFileSystem,
  useNotes,
  useNotesLoadCount,
  type NotesLoadProgress,
} from "@/lib/storage";

function Screen({ title, children }: { title?: string; children?: React.ReactNode }) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 px-6 py-12 text-center" role="status">
      {title ? <h2 className="text-base font-semibold">{title}</h2> : null}
      {children}
    </div>
  );
}

// Its own component, so the count's updates redraw only this line.
function LoadingLine({ progress }: { progress: NotesLoadProgress }) {
  const count = useNotesLoadCount(progress);
  return (
    <p className="text-sm text-muted-foreground tabular-nums">
      {count && count.total > 0 ? notesLoadText(count) : "Reading your notes..."}
    </p>
  );
}

/** What the notes list shows while there is nothing to list. */
export function WorkspaceStatusScreen({ status }: { status: string }) {
  const { selectDirectory, isSupported } = useFileSystem();
  const { notesError, reloadNotes, notesLoadProgress } = useNotes();
  const [retrying, setRetrying] = useState(false);

  if (status === "loading") {
    return (
      <Screen>
        <Spinner className="size-6 text-muted-foreground" />
        <LoadingLine progress={notesLoadProgress} />
      </Screen>
    );
  }
  if (status === "error") {
    const retry = async () => {
      setRetrying(true);
      try {
        await Promise.resolve(reloadNotes());
      } finally {
        setRetrying(false);
      }
    };
    return (
      <Screen title="Could not read this folder">
        <p className="text-sm text-muted-foreground">
          {notesError || "Something went wrong while reading your notes."}
        </p>
        <Button variant="outline" onClick={() => void retry()} busy={retrying}>
          Try again
        </Button>
      </Screen>
    );
  }
  if (status === "no-workspace") {
    return (
      <Screen title="Choose a folder for your notes">
        <p className="text-sm text-muted-foreground">
          Plumea reads and writes plain Markdown files. Pick the folder they should live in and your notes
          appear here.
        </p>
        {isSupported ? (
          <Button onClick={() => void selectDirectory()}>
            <FolderOpen aria-hidden /> Choose folder
          </Button>
        ) : (
          <p className="text-sm text-muted-foreground">
            This browser cannot open a local folder. Use the desktop app, or a browser that supports the File
            System Access API.
          </p>
        )}
      </Screen>
    );
  }
  return (
    <Screen title="No notes in this folder yet">
      <p className="text-sm text-muted-foreground">Create one, and it is saved as a Markdown file.</p>
    </Screen>
  );
}
