export { ListDetailLayout, type ListDetailLayoutProps, type Pane } from "./ListDetailLayout";
export { useListPaneWidth } from "./useListPaneWidth";
export { useMeasuredWidth } from "./useMeasuredWidth";
export { atLeast } from "./paneSizes";
// The stored pane widths live with the layout components; the assistant panel uses them too.
export { usePaneSize, readPaneSizes, storePaneSize } from "@/components/layout/use-pane-size";
