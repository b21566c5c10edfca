import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { useLocation } from "react-router";
import { sectionFromPath, targetForSection, type FocusTarget, type SectionId } from "./types";

export interface WorkspaceFocus {
  section: SectionId;
  target: FocusTarget | null;
}

export interface WorkspaceFocusActions {
  /** Shows `after` in the open editor when it still shows `before` for that path; false otherwise. */
  replaceOpenNoteContent(path: string, before: string, after: string): boolean;
}

type Replace = (content: string) => void;

interface Publisher {
  publish(owner: symbol, target: FocusTarget | null, replace?: Replace): void;
  release(owner: symbol): void;
}

const FocusContext = createContext<WorkspaceFocus | null>(null);
const ActionsContext = createContext<WorkspaceFocusActions | null>(null);
const PublisherContext = createContext<Publisher | null>(null);

interface Entry {
  owner: symbol;
  target: FocusTarget | null;
}

/** Lives above every route, so the focus survives the page's own remounts. */
export function WorkspaceFocusProvider({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const section = sectionFromPath(pathname);
  const [entry, setEntry] = useState<Entry | null>(null);
  const entryRef = useRef<Entry | null>(null);
  const replacer = useRef<{ owner: symbol; replace: Replace } | null>(null);

  const publisher = useMemo<Publisher>(
    () => ({
      publish(owner, target, replace) {
        const current = entryRef.current;
        if (!(current && current.owner === owner && current.target === target)) {
          entryRef.current = { owner, target };
          setEntry(entryRef.current);
        }
        if (target?.kind === "note" && replace) replacer.current = { owner, replace };
      },
      release(owner) {
        if (entryRef.current?.owner === owner) {
          entryRef.current = null;
          setEntry(null);
        }
        if (replacer.current?.owner === owner) replacer.current = null;
      },
    }),
    [],
  );

  const replaceOpenNoteContent = useCallback((path: string, before: string, after: string): boolean => {
    const current = entryRef.current;
    const target = current?.target;
    if (!current || target?.kind !== "note" || target.path !== path || target.content !== before)
      return false;
    if (replacer.current?.owner !== current.owner) return false;
    replacer.current.replace(after);
    return true;
  }, []);

  const focus = useMemo<WorkspaceFocus>(
    () => ({ section, target: targetForSection(section, entry?.target ?? null) }),
    [section, entry],
  );
  const actions = useMemo<WorkspaceFocusActions>(
    () => ({ replaceOpenNoteContent }),
    [replaceOpenNoteContent],
  );

  return (
    <PublisherContext.Provider value={publisher}>
      <ActionsContext.Provider value={actions}>
        <FocusContext.Provider value={focus}>{children}</FocusContext.Provider>
      </ActionsContext.Provider>
    </PublisherContext.Provider>
  );
}

export function useWorkspaceFocus(): WorkspaceFocus {
  const value = useContext(FocusContext);
  if (!value) throw new Error("useWorkspaceFocus must be used within WorkspaceFocusProvider");
  return value;
}

export function useWorkspaceFocusActions(): WorkspaceFocusActions {
  const value = useContext(ActionsContext);
  if (!value) throw new Error("useWorkspaceFocusActions must be used within WorkspaceFocusProvider");
  return value;
}

/** The focus of the calling component, for as long as it is mounted; `replace` sets an editor's text. */
export function usePublishWorkspaceFocus(target: FocusTarget | null, replace?: Replace): void {
  const publisher = useContext(PublisherContext);
  if (!publisher) throw new Error("usePublishWorkspaceFocus must be used within WorkspaceFocusProvider");
  const [owner] = useState(() => Symbol("focus-owner"));
  useEffect(() => {
    publisher.publish(owner, target, replace);
  }, [publisher, owner, target, replace]);
  useEffect(() => () => publisher.release(owner), [publisher, owner]);
}
