export { AssistantPanel } from "./AssistantPanel";
export { AssistantProvider } from "./AssistantProvider";
