export { IncrementalList, TREE_PAGE } from "./IncrementalList";
export { focusRowOf, rowItemOf, useRovingList } from "./rovingList";
