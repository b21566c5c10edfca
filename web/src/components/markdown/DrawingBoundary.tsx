import { Component, type ReactNode } from "react";

interface Props {
  /** What the box holds, for the sentence shown in its place: "This preview", "This reply". */
  subject: string;
  /** The text drawn: a new one draws afresh. */
  content: string;
  children: ReactNode;
}

interface State {
  failedOn: string | null;
}

/**
 * Keeps a fault while drawing one rendered box inside that box: the page, the editor beside it
 * and every other message stay as they are. Changing the text tries again.
 */
export class DrawingBoundary extends Component<Props, State> {
  state: State = { failedOn: null };

  static getDerivedStateFromError(): Partial<State> {
    return { failedOn: "" };
  }

  componentDidCatch(error: unknown) {
    console.error(`${this.props.subject} could not be drawn`, error);
    this.setState({ failedOn: this.props.content });
  }

  render() {
    const { failedOn } = this.state;
    if (failedOn !== null && (failedOn === "" || failedOn === this.props.content)) {
      return (
        <p
          role="alert"
          className="markdown-content rounded-md border border-destructive/50 p-3 text-sm text-destructive"
        >
          {this.props.subject} could not be drawn. Its text is kept as it is.
        </p>
      );
    }
    return this.props.children;
  }
}
