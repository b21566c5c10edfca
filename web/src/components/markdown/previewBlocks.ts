import type { RootContent } from "hast";
import type { PreviewPiece } from "./previewPieces";

/** What the page needs of a piece it draws or holds a place for. */
export type PieceInfo = Omit<PreviewPiece, "nodes">;

/**
 * One message of a live preview: pieces `from` on, in order, with the nodes of pieces the
 * page does not hold yet. `count` comes with the last message of a text: the note has that
 * many pieces, and the page lets go of every other one.
 */
export interface PreviewUpdate {
  id: number;
  from: number;
  pieces: (PieceInfo & { nodes?: RootContent[] })[];
  count?: number;
}

/**
 * Keeps what one page holds, so each message carries only pieces new to it. A text given up
 * part way needs nothing: what it sent stays with the page until the next text is done.
 */
export class PreviewSender {
  private held = new Set<string>();
  private sent = new Set<string>();

  /** The message for pieces `from` on of text `id`; `count` once the text is done. */
  update(id: number, from: number, pieces: readonly PreviewPiece[], count?: number): PreviewUpdate {
    const message: PreviewUpdate = {
      id,
      from,
      pieces: pieces.map(({ nodes, ...info }) => {
        const fresh = !this.held.has(info.key) && !this.sent.has(info.key);
        this.sent.add(info.key);
        return fresh ? { ...info, nodes } : info;
      }),
    };
    if (count !== undefined) {
      message.count = count;
      this.held = this.sent;
      this.sent = new Set();
    }
    return message;
  }
}

/** The page's side: the pieces in order, and the nodes of each, kept up to date message by message. */
export class PreviewReceiver {
  private order: PieceInfo[] = [];
  private nodes = new Map<string, RootContent[]>();

  apply(update: PreviewUpdate): PreviewSnapshot {
    const order = [...this.order];
    update.pieces.forEach(({ nodes, ...info }, index) => {
      if (nodes) this.nodes.set(info.key, nodes);
      order[update.from + index] = info;
    });
    if (update.count !== undefined) {
      order.length = update.count;
      const kept = new Set(order.map((piece) => piece.key));
      for (const key of this.nodes.keys()) if (!kept.has(key)) this.nodes.delete(key);
    }
    this.order = order;
    return { pieces: order, nodes: this.nodes, complete: update.count !== undefined ? update.id : null };
  }
}

export interface PreviewSnapshot {
  pieces: readonly PieceInfo[];
  nodes: ReadonlyMap<string, RootContent[]>;
  /** The text this snapshot shows in full, or null while one is still arriving. */
  complete: number | null;
}
