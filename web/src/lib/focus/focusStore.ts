import { targetForSection, type FocusTarget, type SectionId } from "./types";

export interface WorkspaceFocus {
  section: SectionId;
  target: FocusTarget | null;
}

type Replace = (content: string) => void;

interface Entry {
  owner: symbol;
  target: FocusTarget | null;
}

/**
 * What the user is looking at, as the page that shows it publishes it, kept outside React: an
 * editor publishes its text on every key, and only the readers that draw something from it should
 * draw again. The newest publication wins; an owner's release takes away only its own.
 */
export class FocusStore {
  private entry: Entry | null = null;
  private replacer: { owner: symbol; replace: Replace } | null = null;
  private readonly listeners = new Set<() => void>();
  // The last focus made, so that readers of the same section and target get the same object.
  private made: { section: SectionId; entry: Entry | null; focus: WorkspaceFocus } | null = null;

  publish(owner: symbol, target: FocusTarget | null, replace?: Replace): void {
    if (target?.kind === "note" && replace) this.replacer = { owner, replace };
    if (this.entry && this.entry.owner === owner && this.entry.target === target) return;
    this.entry = { owner, target };
    this.changed();
  }

  release(owner: symbol): void {
    if (this.replacer?.owner === owner) this.replacer = null;
    if (this.entry?.owner !== owner) return;
    this.entry = null;
    this.changed();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The focus as it stands, in `section`: a target of another section counts as none. */
  focusIn(section: SectionId): WorkspaceFocus {
    const { made, entry } = this;
    if (made && made.section === section && made.entry === entry) return made.focus;
    const focus = { section, target: targetForSection(section, entry?.target ?? null) };
    this.made = { section, entry, focus };
    return focus;
  }

  /** Shows `after` in the open editor when it still shows `before` for that path; false otherwise. */
  replaceOpenNoteContent(path: string, before: string, after: string): boolean {
    const target = this.entry?.target;
    if (!this.entry || target?.kind !== "note" || target.path !== path || target.content !== before)
      return false;
    if (this.replacer?.owner !== this.entry.owner) return false;
    this.replacer.replace(after);
    return true;
  }

  private changed() {
    for (const listener of [...this.listeners]) listener();
  }
}
