// Vision-board records and their rules, shared by the board page and the assistant.
export * from "./boardKeys";
export * from "./boardModel";
export * from "./colorFilters";
