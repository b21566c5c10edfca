export * from "./types";
export {
  WorkspaceFocusProvider,
  useWorkspaceFocus,
  useWorkspaceFocusActions,
  useWorkspaceFocusReader,
  useWorkspaceFocusValue,
  usePublishWorkspaceFocus,
  type WorkspaceFocus,
  type WorkspaceFocusActions,
} from "./WorkspaceFocusProvider";
