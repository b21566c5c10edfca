/** The window event that asks the notes list to focus its search field. */
export const NOTE_SEARCH_EVENT = "plumea:focus-note-search";

// A request made while the list is not drawn yet (the Notes page is still loading, or draws its
// list only once it knows its pane's width) waits here until the list takes it.
let pending = false;

/** Asks the notes list to focus and select its search field: now when it is drawn, else once it is. */
export function requestNoteSearch(): void {
  pending = true;
  window.dispatchEvent(new Event(NOTE_SEARCH_EVENT));
}

/** Whether a request waits for the list. */
export function noteSearchRequested(): boolean {
  return pending;
}

/** Ends the request: the list answered it, or the user went elsewhere before the list was drawn. */
export function endNoteSearchRequest(): void {
  pending = false;
}
