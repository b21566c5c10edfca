export const TEXT_MODELS = [
  "gpt-5.6-sol",
  "gpt-5.6-terra",
  "gpt-5.6-luna",
  "gpt-5.5",
  "gpt-5.4",
  "gpt-5.4-mini",
  "gpt-5.4-nano",
  "gpt-5.2",
  "gpt-5.1",
  "gpt-5",
  "gpt-5-mini",
  "gpt-5-nano",
] as const;

export const IMAGE_MODELS = ["gpt-image-2", "gpt-image-1.5", "gpt-image-1-mini", "gpt-image-1"] as const;

export const IMAGE_SIZES = ["1024x1024", "1536x1024", "1024x1536", "auto"] as const;

export interface ModelSettings {
  textModel: string;
  imageModel: string;
  imageSize: string;
}

export const MODEL_SETTINGS_KEY = "plumea-openai-config";

export const defaultModelSettings: ModelSettings = {
  textModel: TEXT_MODELS[0],
  imageModel: IMAGE_MODELS[0],
  imageSize: IMAGE_SIZES[0],
};

export const desktopOnlyNotice =
  "AI features need the Plumea desktop app, because the API key is stored and used by the desktop backend.";

function pick(value: unknown, allowed: readonly string[], fallback: string): string {
  return typeof value === "string" && allowed.includes(value) ? value : fallback;
}

/** Every value outside its list (exact, case-sensitive) becomes the default of its field. */
export function normalizeModelSettings(value: unknown): ModelSettings {
  const record = value !== null && typeof value === "object" ? (value as Record<string, unknown>) : {};
  return {
    textModel: pick(record.textModel, TEXT_MODELS, defaultModelSettings.textModel),
    imageModel: pick(record.imageModel, IMAGE_MODELS, defaultModelSettings.imageModel),
    imageSize: pick(record.imageSize, IMAGE_SIZES, defaultModelSettings.imageSize),
  };
}

/** Read afresh at every use; bad or missing data gives the defaults. */
export function loadModelSettings(): ModelSettings {
  try {
    const raw = window.localStorage.getItem(MODEL_SETTINGS_KEY);
    if (raw === null) return { ...defaultModelSettings };
    return normalizeModelSettings(JSON.parse(raw));
  } catch (error) {
    console.warn("Failed to load OpenAI model settings:", error);
    return { ...defaultModelSettings };
  }
}

/** Stores the normalized record and returns it, also when the write fails. */
export function saveModelSettings(settings: ModelSettings): ModelSettings {
  const normalized = normalizeModelSettings(settings);
  try {
    window.localStorage.setItem(MODEL_SETTINGS_KEY, JSON.stringify(normalized));
  } catch (error) {
    console.warn("Failed to save OpenAI model settings:", error);
  }
  return normalized;
}
