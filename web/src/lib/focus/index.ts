export * from "./types";
export {
  WorkspaceFocusProvider,
  useWorkspaceFocus,
  useWorkspaceFocusActions,
  usePublishWorkspaceFocus,
  type WorkspaceFocus,
  type WorkspaceFocusActions,
} from "./WorkspaceFocusProvider";
