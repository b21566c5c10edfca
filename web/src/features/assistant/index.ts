export { AssistantPanel } from "./AssistantPanel";
