export { VisionBoardPage } from "./VisionBoardPage";
export { VisionBoardCanvas } from "./VisionBoardCanvas";
