import { invokeRaw } from "./commands";

export function getName(): Promise<string> {
  return invokeRaw("shell.app.get_name") as Promise<string>;
}

export function getVersion(): Promise<string> {
  return invokeRaw("shell.app.get_version") as Promise<string>;
}

export function getIdentifier(): Promise<string> {
  return invokeRaw("shell.app.get_identifier") as Promise<string>;
}
