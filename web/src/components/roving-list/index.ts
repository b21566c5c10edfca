export { IncrementalList } from "./IncrementalList";
export { focusRowOf, rowItemOf, useRovingList } from "./rovingList";
export { isRowKey, rowKeyAction, type KeyedRow, type RowKeyAction } from "./rowKeys";
