export { IncrementalList } from "./IncrementalList";
export { focusRowOf, rowItemOf, useRovingList } from "./rovingList";
