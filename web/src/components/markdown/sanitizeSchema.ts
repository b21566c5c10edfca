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

/**
 * The GitHub-style default, widened just enough for the formatting toolbar's markup: underline,
 * colour and highlight (inline styles on span and mark only), classes on every element, and the
 * usual image attributes. Everything else (scripts, event handlers, other styles, URL schemes
 * outside the default lists) is still removed.
 */
export const markdownSanitizeSchema: SanitizeSchema = {
  ...defaultSchema,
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
