import { requireShell, type ChannelReference } from "./shell";

/**
 * A native-to-page message channel. Passed as a command argument it turns into
 * its reference text, which is what the native side reads.
 */
export class Channel<T = unknown> {
  readonly reference: ChannelReference;
  onmessage: (message: T) => void;

  constructor(onMessage: (message: T) => void = () => {}) {
    this.onmessage = onMessage;
    this.reference = requireShell().channel((message) => this.onmessage(message as T)) as ChannelReference;
  }

  toJSON(): string {
    return this.reference;
  }
}
