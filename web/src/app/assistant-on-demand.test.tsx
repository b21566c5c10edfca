import { useEffect } from "react";
import { act, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { AssistantPanelState } from "@/components/layout/use-assistant-panel";
import { AssistantOnDemand } from "./assistant-on-demand";

// The panel's code counts its loads and the panel its mounts, as the real chunk and panel would see them.
const assistant = vi.hoisted(() => ({ loads: 0, mounts: 0, unmounts: 0 }));
vi.mock("@/features/assistant/AssistantPanel", () => {
  assistant.loads += 1;
  return {
    AssistantPanel: ({ panel }: { panel: AssistantPanelState }) => {
      useEffect(() => {
        assistant.mounts += 1;
        return () => {
          assistant.unmounts += 1;
        };
      }, []);
      return <aside aria-label="Assistant">{panel.isOpen ? "open" : "closed"}</aside>;
    },
  };
});

function panelState(isOpen: boolean): AssistantPanelState {
  return { isOpen, width: 380, open() {}, close() {}, toggle() {}, setWidth() {}, focusRequest: 0 };
}

beforeEach(() => {
  assistant.mounts = 0;
  assistant.unmounts = 0;
});

describe("the assistant in the frame", () => {
  it("loads nothing and draws nothing while the panel stays closed", async () => {
    const { container, rerender } = render(<AssistantOnDemand panel={panelState(false)} />);
    rerender(<AssistantOnDemand panel={panelState(false)} />);
    await act(async () => {});
    expect(container).toBeEmptyDOMElement();
    expect(assistant.loads).toBe(0);
    expect(assistant.mounts).toBe(0);
  });

  it("keeps an opened panel's place while its code arrives, then stays mounted when closed again", async () => {
    const { rerender } = render(<AssistantOnDemand panel={panelState(false)} />);
    rerender(<AssistantOnDemand panel={panelState(true)} />);
    expect(screen.getByLabelText("Assistant")).toHaveAttribute("aria-busy", "true");
    expect(screen.getByLabelText("Assistant")).toHaveStyle({ width: "380px" });
    expect(screen.getByLabelText("Assistant")).toHaveAttribute("data-slot", "assistant-panel");
    expect(await screen.findByText("open")).toBeInTheDocument();
    expect(assistant.loads).toBe(1);

    rerender(<AssistantOnDemand panel={panelState(false)} />);
    expect(screen.getByText("closed")).toBeInTheDocument();
    rerender(<AssistantOnDemand panel={panelState(true)} />);
    expect(screen.getByText("open")).toBeInTheDocument();
    expect(assistant).toMatchObject({ mounts: 1, unmounts: 0 });
  });

  it("draws a panel that is open when the page loads", async () => {
    render(<AssistantOnDemand panel={panelState(true)} />);
    expect(await screen.findByText("open")).toBeInTheDocument();
    expect(assistant.mounts).toBe(1);
  });
});
