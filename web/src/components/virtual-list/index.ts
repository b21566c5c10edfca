export { ROW_INDEX_ATTRIBUTE, useRowWindow, type RowWindowOptions } from "./useRowWindow";
export {
  drawnRanges,
  piecesOf,
  rowAt,
  rowOffsets,
  visibleRange,
  type DrawnPiece,
  type RowRange,
} from "./windowing";
