import { readFileSync } from "node:fs";
import { join } from "node:path";

const FIXTURES = join(import.meta.dirname, "fixtures", "notes");

/** The bytes of a note file kept under fixtures/notes, exactly as committed. */
export function noteFixtureBytes(name: string): Uint8Array {
  return new Uint8Array(readFileSync(join(FIXTURES, name)));
}

/** A fixture that is UTF-8 text. */
export function noteFixtureText(name: string): string {
  return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(noteFixtureBytes(name));
}

/** A page data file (tag list, to-do lists) kept under fixtures/data, as text. */
export function dataFixtureText(name: string): string {
  return readFileSync(join(import.meta.dirname, "fixtures", "data", name), "utf-8");
}
