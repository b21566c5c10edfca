import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type RefObject,
} from "react";
import { ChevronDown, ChevronUp, X } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { toast } from "@/components/ui/use-toast";
import { editThroughField } from "./fieldEdit";
import { useLatest } from "./useLatest";
import {
  findMatches,
  matchIndexAt,
  replaceAllMatches,
  replaceMatch,
  stepMatchIndex,
  type MatchRange,
} from "./find/matching";

export type EditorMode = "edit" | "split" | "preview";

export interface FindHighlight {
  isOpen: boolean;
  matches: MatchRange[];
  currentIndex: number;
}

export const FIND_EVENT = "plumea:find-in-note";
export const FIND_REPLACE_EVENT = "plumea:find-replace-in-note";

const inDialog = () => document.activeElement?.closest("[role='dialog'], [role='alertdialog']") != null;

/** Literal, case-insensitive find and replace in the open note. */
export function FindReplaceBar({
  content,
  setContent,
  textareaRef,
  mode,
  onModeChange,
  onHighlightChange,
}: {
  content: string;
  setContent: (text: string) => void;
  textareaRef: RefObject<HTMLTextAreaElement | null>;
  mode: EditorMode;
  onModeChange: (mode: EditorMode) => void;
  onHighlightChange: (state: FindHighlight) => void;
}) {
  const [isOpen, setIsOpen] = useState(false);
  const [showReplace, setShowReplace] = useState(false);
  const [query, setQuery] = useState("");
  const [replacement, setReplacement] = useState("");
  const [currentIndex, setCurrentIndex] = useState(-1);
  const [announcement, setAnnouncement] = useState("");
  const findRef = useRef<HTMLInputElement>(null);
  // Only an open bar shows matches: a closed one does not search a long note on every keystroke,
  // and opening it searches the text as it is then.
  const matches = useMemo(
    () => (isOpen ? findMatches(content, query) : findMatches("", "")),
    [isOpen, content, query],
  );
  const selectionStart = () => textareaRef.current?.selectionStart ?? 0;

  // A changed list keeps a current match that is still inside it, else takes the one at the caret.
  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- follows the text area's selection, which lives outside React
    setCurrentIndex((index) =>
      matches.length === 0
        ? -1
        : index >= 0 && index < matches.length
          ? index
          : matchIndexAt(matches, selectionStart()),
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [matches]);

  const latest = useLatest({ mode, onModeChange, isOpen });

  // The focus moves in the commit that shows or hides the bar, never a frame later: on a busy
  // machine keystrokes typed meanwhile would land elsewhere, or be replaced by a late select().
  const [focusRequest, setFocusRequest] = useState<{ to: "find" | "note" } | null>(null);
  useLayoutEffect(() => {
    if (focusRequest?.to === "find") {
      findRef.current?.focus();
      findRef.current?.select();
    } else if (focusRequest?.to === "note") {
      textareaRef.current?.focus();
    }
  }, [focusRequest, textareaRef]);

  useEffect(() => {
    const open = (withReplace: boolean) => {
      if (latest.current.mode === "preview") latest.current.onModeChange("edit");
      setIsOpen(true);
      setShowReplace(withReplace);
      setAnnouncement("");
      setFocusRequest({ to: "find" });
    };
    const close = () => {
      setIsOpen(false);
      setFocusRequest({ to: "note" });
    };
    const onFind = (event: Event) => {
      event.preventDefault();
      open(false);
    };
    const onFindReplace = (event: Event) => {
      event.preventDefault();
      open(true);
    };
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (inDialog()) return;
      if (event.key === "Escape" && latest.current.isOpen) {
        close();
        return;
      }
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      const key = event.key.toLowerCase();
      if (key !== "f" && key !== "h") return;
      event.preventDefault();
      open(key === "h");
    };
    closeRef.current = close;
    window.addEventListener(FIND_EVENT, onFind);
    window.addEventListener(FIND_REPLACE_EVENT, onFindReplace);
    window.addEventListener("keydown", onKeyDown);
    return () => {
      window.removeEventListener(FIND_EVENT, onFind);
      window.removeEventListener(FIND_REPLACE_EVENT, onFindReplace);
      window.removeEventListener("keydown", onKeyDown);
    };
  }, [textareaRef, latest]);
  const closeRef = useRef<() => void>(() => undefined);

  useEffect(() => {
    onHighlightChange({ isOpen, matches, currentIndex });
  }, [isOpen, matches, currentIndex, onHighlightChange]);

  // Keep the current match selected in the text area without taking the focus from the find field.
  useEffect(() => {
    if (!isOpen || currentIndex < 0) return;
    const frame = requestAnimationFrame(() => {
      const area = textareaRef.current;
      const match = matches[currentIndex];
      if (!area || !match || document.activeElement === area) return;
      const previous = document.activeElement as HTMLElement | null;
      area.focus({ preventScroll: true });
      area.setSelectionRange(match.start, match.end);
      previous?.focus({ preventScroll: true });
    });
    return () => cancelAnimationFrame(frame);
    // Only a change of the current match moves the selection.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentIndex, isOpen, matches[currentIndex]?.start]);

  const hasCurrent = currentIndex >= 0 && currentIndex < matches.length;
  const step = (direction: 1 | -1) =>
    setCurrentIndex((index) => stepMatchIndex(index, matches.length, direction));

  const replaceOne = () => {
    if (!hasCurrent) return;
    const { text, nextPosition } = replaceMatch(content, matches[currentIndex], replacement);
    // As typed, so the field's undo takes the replacement back.
    if (!editThroughField(textareaRef.current, text)) setContent(text);
    const next = findMatches(text, query);
    setCurrentIndex(matchIndexAt(next, nextPosition));
    setAnnouncement("Replaced one match.");
  };

  const replaceAll = () => {
    if (!hasCurrent) return;
    const { text, count } = replaceAllMatches(content, matches, replacement);
    if (count === 0) return;
    // As typed, so the field's undo takes the replacement back.
    if (!editThroughField(textareaRef.current, text)) setContent(text);
    const next = findMatches(text, query);
    setCurrentIndex(matchIndexAt(next, 0));
    const message = `Replaced ${count} match${count === 1 ? "" : "es"}.`;
    setAnnouncement(message);
    toast({ title: message });
  };

  const onFindKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    step(event.shiftKey ? -1 : 1);
  };

  const counter =
    query === ""
      ? "No search"
      : matches.length === 0
        ? "No matches"
        : `${currentIndex + 1} of ${matches.length}`;

  if (!isOpen) return null;
  return (
    <div
      role="search"
      aria-label="Find in note"
      className="flex flex-col gap-1.5 border-b border-border px-3 py-2"
    >
      <div className="flex items-center gap-1.5">
        <Input
          ref={findRef}
          placeholder="Find in note"
          aria-label="Find text"
          aria-keyshortcuts="Control+F Meta+F"
          className="h-8 max-w-xs"
          value={query}
          onChange={(event) => {
            const value = event.target.value;
            const next = findMatches(content, value);
            setQuery(value);
            setCurrentIndex(matchIndexAt(next, selectionStart()));
            setAnnouncement("");
          }}
          onKeyDown={onFindKeyDown}
        />
        <span className="min-w-20 text-xs text-muted-foreground tabular-nums" aria-hidden>
          {counter}
        </span>
        <Button
          type="button"
          variant="ghost"
          size="icon"
          className="size-8"
          aria-label="Previous match"
          disabled={!hasCurrent}
          onClick={() => step(-1)}
        >
          <ChevronUp aria-hidden />
        </Button>
        <Button
          type="button"
          variant="ghost"
          size="icon"
          className="size-8"
          aria-label="Next match"
          disabled={!hasCurrent}
          onClick={() => step(1)}
        >
          <ChevronDown aria-hidden />
        </Button>
        <Button
          type="button"
          variant="ghost"
          size="icon"
          className="ml-auto size-8"
          aria-label="Close find and replace"
          onClick={() => closeRef.current()}
        >
          <X aria-hidden />
        </Button>
      </div>
      {showReplace ? (
        <div className="flex items-center gap-1.5">
          <Input
            placeholder="Replace with"
            aria-label="Replace with"
            aria-keyshortcuts="Control+H Meta+H"
            className="h-8 max-w-xs"
            value={replacement}
            onChange={(event) => setReplacement(event.target.value)}
          />
          <Button type="button" variant="outline" size="sm" disabled={!hasCurrent} onClick={replaceOne}>
            Replace
          </Button>
          <Button type="button" variant="outline" size="sm" disabled={!hasCurrent} onClick={replaceAll}>
            Replace all
          </Button>
        </div>
      ) : null}
      <span className="sr-only" aria-live="polite">
        {announcement || counter}
      </span>
    </div>
  );
}
