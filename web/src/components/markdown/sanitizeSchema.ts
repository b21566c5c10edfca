import { defaultSchema, type Options as SanitizeSchema } from "rehype-sanitize";

type AttributeList = NonNullable<NonNullable<SanitizeSchema["attributes"]>[string]>;

const isClassRule = (rule: AttributeList[number]) =>
  rule === "className" || (Array.isArray(rule) && rule[0] === "className");

/** A tag's rules with any restricted class rule replaced by "any class". */
const withAnyClass = (rules: AttributeList = []): AttributeList => [
  ...rules.filter((rule) => !isClassRule(rule)),
  "className",
];

const defaults = defaultSchema.attributes ?? {};

const NOT_TEXT_FOR_PEOPLE = ["script", "style", "template", "title", "iframe", "noembed", "noframes"];

/**
 * Ids and names in the preview carry this prefix, so a note cannot shadow the page's own
 * globals or elements; links to `#name` inside the note find their target through it.
 */
export const IN_NOTE_ID_PREFIX = defaultSchema.clobberPrefix ?? "user-content-";

/** Attributes holding URLs whose scheme the sanitizer checks. */
export const URL_PROPERTIES = Object.keys(defaultSchema.protocols ?? {});

/**
 * The GitHub-style default, widened just enough for the formatting toolbar's markup: underline,
 * colour and highlight (inline styles on span and mark only), classes on every element, and the
 * usual image attributes. Everything else (scripts, event handlers, other styles, URL schemes
 * outside the default lists) is still removed.
 */
export const markdownSanitizeSchema: SanitizeSchema = {
  ...defaultSchema,
  // Removed elements keep their text unless it is code or markup rather than words for people.
  strip: [...(defaultSchema.strip ?? []), ...NOT_TEXT_FOR_PEOPLE],
  tagNames: [...(defaultSchema.tagNames ?? []), "mark", "span", "u"],
  attributes: {
    // A tag's own rules win over "*", so a restricted class rule there would still drop classes.
    ...Object.fromEntries(Object.entries(defaults).map(([tag, rules]) => [tag, withAnyClass(rules)])),
    span: withAnyClass([...(defaults.span ?? []), "style"]),
    mark: withAnyClass([...(defaults.mark ?? []), "style"]),
    code: withAnyClass(defaults.code),
    pre: withAnyClass(defaults.pre),
    img: withAnyClass([...(defaults.img ?? []), "alt", "title", "width", "height", "loading"]),
  },
};
