import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { useLocation } from "react-router";
import { FocusStore, type WorkspaceFocus } from "./focusStore";
import { sectionFromPath, type FocusTarget, type SectionId } from "./types";

export type { WorkspaceFocus } from "./focusStore";

export interface WorkspaceFocusActions {
  /** Shows `after` in the open editor when it still shows `before` for that path; false otherwise. */
  replaceOpenNoteContent(path: string, before: string, after: string): boolean;
}

type Replace = (content: string) => void;

const StoreContext = createContext<FocusStore | null>(null);
const SectionContext = createContext<SectionId>("notes");
const ActionsContext = createContext<WorkspaceFocusActions | null>(null);

/** Lives above every route, so the focus survives the page's own remounts. */
export function WorkspaceFocusProvider({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const section = sectionFromPath(pathname);
  const [store] = useState(() => new FocusStore());
  const actions = useMemo<WorkspaceFocusActions>(
    () => ({
      replaceOpenNoteContent: (path, before, after) => store.replaceOpenNoteContent(path, before, after),
    }),
    [store],
  );
  return (
    <StoreContext.Provider value={store}>
      <ActionsContext.Provider value={actions}>
        <SectionContext.Provider value={section}>{children}</SectionContext.Provider>
      </ActionsContext.Provider>
    </StoreContext.Provider>
  );
}

function useStore(hook: string): FocusStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error(`${hook} must be used within WorkspaceFocusProvider`);
  return store;
}

/** The focus, drawn again whenever it changes, the open note's text with every key included. */
export function useWorkspaceFocus(): WorkspaceFocus {
  const store = useStore("useWorkspaceFocus");
  const section = useContext(SectionContext);
  return useSyncExternalStore(store.subscribe, () => store.focusIn(section));
}

/**
 * One value drawn from the focus, drawn again only when that value changes (compared with
 * `Object.is`, so `select` gives a string, a number or a flag): a conversation's name does not
 * change with every key typed in its note.
 */
export function useWorkspaceFocusValue<T extends string | number | boolean | null>(
  select: (focus: WorkspaceFocus) => T,
): T {
  const store = useStore("useWorkspaceFocusValue");
  const section = useContext(SectionContext);
  return useSyncExternalStore(store.subscribe, () => select(store.focusIn(section)));
}

/** Reads the focus as it is at the moment of the call, for work done later; never draws again. */
export function useWorkspaceFocusReader(): () => WorkspaceFocus {
  const store = useStore("useWorkspaceFocusReader");
  const section = useContext(SectionContext);
  const latestSection = useRef(section);
  useLayoutEffect(() => {
    latestSection.current = section;
  });
  return useCallback(() => store.focusIn(latestSection.current), [store]);
}

export function useWorkspaceFocusActions(): WorkspaceFocusActions {
  const value = useContext(ActionsContext);
  if (!value) throw new Error("useWorkspaceFocusActions must be used within WorkspaceFocusProvider");
  return value;
}

/** The focus of the calling component, for as long as it is mounted; `replace` sets an editor's text. */
export function usePublishWorkspaceFocus(target: FocusTarget | null, replace?: Replace): void {
  const store = useStore("usePublishWorkspaceFocus");
  const [owner] = useState(() => Symbol("focus-owner"));
  useEffect(() => {
    store.publish(owner, target, replace);
  }, [store, owner, target, replace]);
  useEffect(() => () => store.release(owner), [store, owner]);
}
