export { TodosPage } from "./TodosPage";
