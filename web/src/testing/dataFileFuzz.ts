import { seededRandom } from "./seededRandom";

// Valid page data files and seeded mutations of them, for the fuzzers of the data-file readers.
// Every record the generator makes carries an id of its own, so a mutation can tell which records
// it touched: the others must come through every reader untouched.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
type Path = (string | number)[];

export type Random = () => number;

const pick = <T>(random: Random, values: readonly T[]): T => values[Math.floor(random() * values.length)];
const upTo = (random: Random, n: number) => Math.floor(random() * (n + 1));

export interface DataFiles {
  todos: Json[];
  boards: Json[];
  tags: Json[];
  conversations: { version: 1; conversations: Record<string, Json> };
  viewState: Json;
}

/** Valid files: a few lists with items and sub-tasks, boards with cards, tags, conversations. */
export function validFiles(random: Random): DataFiles {
  let next = 0;
  const id = (kind: string) => `${kind}-${++next}`;
  const time = () => pick(random, ["", "09:00", "12:00", "18:45"]);
  const item = (withSubs: boolean): Json => {
    const record: Record<string, Json> = {
      id: id("item"),
      content: pick(random, ["Milk", "Call Ann", "", "Pay rent\nand more"]),
      checked: random() < 0.3,
      time: time(),
    };
    if (random() < 0.6) record.reminderEnabled = random() < 0.5;
    if (withSubs && random() < 0.5)
      record.subItems = Array.from({ length: upTo(random, 2) }, () => item(false));
    return record;
  };
  const todos = Array.from({ length: 1 + upTo(random, 3) }, (): Json => ({
    id: id("list"),
    title: pick(random, ["Groceries", "Work", "Trip"]),
    date: pick(random, ["2026-01-05", "2026-02-30", "2031-07-01"]),
    time: "12:00",
    items: Array.from({ length: upTo(random, 4) }, () => item(true)),
  }));
  const card = (): Json => {
    const text = random() < 0.6;
    const record: Record<string, Json> = {
      id: id("card"),
      type: text ? "text" : "image",
      content: text ? pick(random, ["Run", "Read\nmore", ""]) : "data:image/png;base64,iVBORw0KGgo=",
      position: { x: upTo(random, 900), y: upTo(random, 600) },
    };
    if (random() < 0.5) record.size = { width: 200 + upTo(random, 100), height: 150 };
    if (random() < 0.5) record.accentColor = pick(random, ["#ef4444", "#3B82F6"]);
    return record;
  };
  const boards = Array.from({ length: 1 + upTo(random, 2) }, (): Json => ({
    id: id("board"),
    name: pick(random, ["Dreams", "Goals"]),
    items: Array.from({ length: upTo(random, 4) }, card),
  }));
  const tags = Array.from({ length: 1 + upTo(random, 3) }, (): Json => ({
    id: id("tag"),
    name: pick(random, ["Work", "Ideas", "Home"]),
    color: pick(random, ["#9b87f5", "#0EA5E9"]),
  }));
  const message = (at: number): Json => ({
    id: id("message"),
    role: pick(random, ["user", "assistant"]),
    content: pick(random, ["Hello", "What is due today?", "**Bold** answer"]),
    createdAt: at,
  });
  const conversations: Record<string, Json> = {};
  for (const key of ["section:tags", "section:todos", "note:Plan.md"].slice(0, 1 + upTo(random, 2))) {
    conversations[key] = {
      updatedAt: 1000 + upTo(random, 1000),
      messages: Array.from({ length: 1 + upTo(random, 3) }, (_, index) => message(100 + index)),
    };
  }
  const viewState = { version: 1, expandedDirectories: ["Projects", "Projects/2026"], lastActiveFile: null };
  return { todos, boards, tags, conversations: { version: 1, conversations }, viewState };
}

function nested(depth: number, leaf: Json, asObject: boolean): Json {
  let value = leaf;
  for (let level = 0; level < depth; level++) value = asObject ? { a: value } : [value];
  return value;
}

const HUGE_TEXT = "x".repeat(200_000);
const HUGE_LINES = "line\n".repeat(20_000);

/** What a mutation puts where a value was. */
function replacement(random: Random, old: Json): Json | typeof DROP {
  switch (upTo(random, 11)) {
    case 0:
      return DROP;
    case 1:
      return null;
    case 2:
      return pick<Json>(random, [0, -1, true, false, "", "text", [], {}]);
    case 3:
      return pick(random, [HUGE_TEXT, HUGE_LINES]);
    case 4:
      return pick(random, [Number.MAX_VALUE, -Number.MAX_VALUE, 1e-320, 2 ** 53 + 1]);
    case 5:
      return nested(50 + upTo(random, 1500), pick<Json>(random, [null, 1, "deep"]), random() < 0.5);
    case 6:
      return old !== null && typeof old === "object" && !Array.isArray(old) ? Object.values(old) : [old];
    case 7:
      return Array.isArray(old)
        ? Object.fromEntries(old.map((entry, index) => [String(index), entry]))
        : { value: old };
    case 8:
      return typeof old === "string" ? Number(old.length) : String(old);
    case 9:
      return pick<Json>(random, ["__proto__", "constructor", "toString", "hasOwnProperty"]);
    default:
      return pick<Json>(random, [[null], [[]], [{}], { id: null }]);
  }
}

const DROP: unique symbol = Symbol("drop");

/** Every path to a value inside `value`, the root's own empty path first. */
function pathsOf(value: Json, at: Path = [], into: Path[] = []): Path[] {
  into.push(at);
  if (Array.isArray(value)) value.forEach((entry, index) => pathsOf(entry, [...at, index], into));
  else if (value !== null && typeof value === "object")
    for (const [key, entry] of Object.entries(value)) pathsOf(entry, [...at, key], into);
  return into;
}

const getAt = (value: Json, path: Path): Json =>
  path.reduce<Json>((node, key) => (node as Record<string | number, Json>)[key], value);

/** The ids of every record in `value` (anything with a string id made by the generator). */
export function idsIn(value: Json, into = new Set<string>()): Set<string> {
  if (Array.isArray(value)) value.forEach((entry) => idsIn(entry, into));
  else if (value !== null && typeof value === "object") {
    if (typeof value.id === "string") into.add(value.id);
    Object.values(value).forEach((entry) => idsIn(entry, into));
  }
  return into;
}

export interface Mutated {
  value: Json;
  /** Ids of records the mutations changed, replaced, removed or copied (and of those holding them). */
  touched: Set<string>;
  /** A description of each mutation, for the message of a failing case. */
  steps: string[];
}

/** `value` after 1 to 3 random mutations; the root itself is hit only now and then. */
export function mutate(random: Random, original: Json): Mutated {
  let value: Json = structuredClone(original);
  const touched = new Set<string>();
  const steps: string[] = [];
  const rounds = 1 + upTo(random, 2);
  for (let round = 0; round < rounds; round++) {
    const paths = pathsOf(value);
    const path = random() < 0.03 || paths.length === 1 ? [] : pick(random, paths.slice(1));
    const old = getAt(value, path);
    // Every record on the way down and every record inside the old value counts as touched.
    for (let depth = 0; depth <= path.length; depth++) {
      const node = getAt(value, path.slice(0, depth));
      if (node !== null && typeof node === "object" && !Array.isArray(node) && typeof node.id === "string")
        touched.add(node.id);
    }
    idsIn(old, touched);
    const next = random() < 0.1 && path.length > 0 ? ("copy" as const) : replacement(random, old);
    steps.push(
      `${JSON.stringify(path)} ${next === DROP ? "dropped" : next === "copy" ? "copied" : "replaced"}`,
    );
    if (path.length === 0) {
      value = next === DROP || next === "copy" ? null : next;
      continue;
    }
    const parent = getAt(value, path.slice(0, -1)) as Record<string | number, Json> | Json[];
    const key = path[path.length - 1];
    if (next === "copy") {
      if (Array.isArray(parent)) parent.splice(Number(key), 0, structuredClone(old));
      else (parent as Record<string, Json>)[`${key}-copy`] = structuredClone(old);
    } else if (next === DROP) {
      if (Array.isArray(parent)) parent.splice(Number(key), 1);
      else delete (parent as Record<string, Json>)[key];
    } else (parent as Record<string | number, Json>)[key] = next;
  }
  return { value, touched, steps };
}

/** Where each data file lies below a storage root. */
export const DATA_FILE_PATHS = {
  todos: ".plumea/todos.json",
  boards: ".plumea/vision-boards.json",
  tags: "data/notes/tags.json",
  conversations: ".plumea/ai-conversations.json",
  viewState: ".plumea/workspace.json",
} as const;
export type DataFileKind = keyof typeof DATA_FILE_PATHS;
export const DATA_FILE_KINDS = Object.keys(DATA_FILE_PATHS) as DataFileKind[];

/**
 * The seeds a fuzzer runs: 1 to `cases`, or only PLUMEA_FUZZ_SEED when it is set, so that a
 * failing case can be run alone.
 */
export function fuzzSeeds(cases: number): number[] {
  const only = process.env.PLUMEA_FUZZ_SEED;
  return only ? [Number(only)] : Array.from({ length: cases }, (_, index) => index + 1);
}

export interface FuzzCase {
  files: DataFiles;
  /** The file the mutations hit; the others are valid. */
  target: DataFileKind;
  mutated: Mutated;
  /** Every file's content as stored for the case. */
  stored: Record<DataFileKind, Json>;
}

/** One seeded case: valid files, one of them (by the seed, in turn) mutated. */
export function fuzzCase(seed: number): FuzzCase {
  const random = seededRandom(seed);
  const files = validFiles(random);
  const target = DATA_FILE_KINDS[seed % DATA_FILE_KINDS.length];
  const originals: Record<DataFileKind, Json> = {
    todos: files.todos,
    boards: files.boards,
    tags: files.tags,
    conversations: files.conversations as unknown as Json,
    viewState: files.viewState,
  };
  const mutated = mutate(random, originals[target]);
  return { files, target, mutated, stored: { ...originals, [target]: mutated.value } };
}
