import { invokeRaw } from "./commands";

export function join(...paths: string[]): Promise<string> {
  return invokeRaw("shell.path.join", { paths }) as Promise<string>;
}
