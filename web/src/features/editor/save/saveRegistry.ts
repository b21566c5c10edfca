import type { NoteSaveController } from "./noteSaveController";

/** The mounted editors' save controllers, so that quitting or a folder change can flush them. */
const controllers = new Set<NoteSaveController>();

export function registerController(controller: NoteSaveController): () => void {
  controllers.add(controller);
  return () => {
    controllers.delete(controller);
  };
}

/** Writes every queued save; true when all of them got written. */
export async function flushAllPendingSaves(): Promise<boolean> {
  const results = await Promise.all([...controllers].map((controller) => controller.flushPending()));
  return results.every(Boolean);
}
