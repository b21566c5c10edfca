// The tests load rendered markup into a script-running document; only this much of jsdom is used.
declare module "jsdom" {
  export class JSDOM {
    constructor(
      html: string,
      options?: { runScripts?: "dangerously" | "outside-only"; beforeParse?: (window: Window) => void },
    );
    readonly window: Window & typeof globalThis;
  }
}
