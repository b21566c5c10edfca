import type { OpenAiError, OpenAiErrorKind } from "@/lib/bridge";

export type { OpenAiError, OpenAiErrorKind };

const FALLBACK_MESSAGE = "The request to OpenAI failed.";

/**
 * Reads any rejection as an error record. A plain text keeps its words; an object without both `kind` and
 * `message` (a program error, say) gets the fixed text, so internals never reach the user.
 */
export function normalizeAiError(value: unknown): OpenAiError {
  if (value !== null && typeof value === "object" && "kind" in value && "message" in value) {
    const record = value as Record<string, unknown>;
    return {
      kind: (record.kind ?? "local") as OpenAiErrorKind,
      message: typeof record.message === "string" ? record.message : FALLBACK_MESSAGE,
      requestId: typeof record.requestId === "string" ? record.requestId : null,
      status: typeof record.status === "number" ? record.status : null,
    };
  }
  return {
    kind: "local",
    message: typeof value === "string" ? value : FALLBACK_MESSAGE,
    requestId: null,
    status: null,
  };
}

/** The one-line text for the user, with the request id when there is one so it can be quoted. */
export function formatAiError(value: unknown): string {
  const { message, requestId } = normalizeAiError(value);
  return requestId ? `${message} (request ${requestId})` : message;
}
