import { Channel, invoke, isDesktopEnvironment } from "@/lib/bridge";
import type { ImageResult, KeyStatus, KeyTestResult, StreamDelta, TextResult } from "@/lib/bridge";

// One function per AI command the page uses. None of them catches: every rejection reaches the caller as
// it came (a text, or an OpenAiError), and the caller shows formatAiError of it.

const browserKeyStatus: KeyStatus = { saved: false, masked: null };

export function getOpenAiKeyStatus(): Promise<KeyStatus> {
  if (!isDesktopEnvironment()) return Promise.resolve({ ...browserKeyStatus });
  return invoke("openai_key_status");
}

export const saveOpenAiKey = (key: string): Promise<KeyStatus> => invoke("openai_save_key", { key });
export const deleteOpenAiKey = (): Promise<KeyStatus> => invoke("openai_delete_key");
export const testOpenAiKey = (): Promise<KeyTestResult> => invoke("openai_test_key");
export const cancelOpenAiStream = (streamId: string): Promise<null> =>
  invoke("openai_cancel_stream", { streamId });

export interface StreamTextRequest {
  model: string;
  input: unknown[];
  instructions?: string;
  tools?: unknown[];
  maxOutputTokens?: number;
  streamId: string;
  onDelta: (text: string) => void;
}

/** Streams one reply; each text delta arrives in order on a channel of its own. */
export function streamOpenAiText(request: StreamTextRequest): Promise<TextResult> {
  const onDelta = new Channel<StreamDelta>((message) => request.onDelta(message.text));
  return invoke("openai_stream_text", {
    model: request.model,
    input: request.input,
    instructions: request.instructions ?? null,
    tools: request.tools ?? null,
    maxOutputTokens: request.maxOutputTokens ?? null,
    streamId: request.streamId,
    onDelta,
  });
}

export interface ImageRequest {
  model: string;
  prompt: string;
  size?: string;
  quality?: string;
}

export function generateOpenAiImage({ model, prompt, size, quality }: ImageRequest): Promise<ImageResult> {
  return invoke("openai_generate_image", { model, prompt, size: size ?? null, quality: quality ?? null });
}

export function imageResultToBlob(result: Pick<ImageResult, "base64" | "mimeType">): Blob {
  const binary = atob(result.base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type: result.mimeType });
}
