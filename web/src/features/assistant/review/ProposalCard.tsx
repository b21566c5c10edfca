import { useMemo, useState } from "react";
import { Button } from "@/components/ui/button";
import { cn } from "@/lib/utils";
import {
  isNoteProposal,
  proposalLabel,
  proposalTarget,
  type Proposal,
  type ProposalStatus,
} from "../proposals/types";
import { DiffTable } from "./DiffTable";
import { FieldRows } from "./FieldRows";
import { compactDiffRows, proposalDiffRows } from "./diffRows";
import { proposalFieldRows } from "./fieldRows";
import { ProposalReviewDialog } from "./ProposalReviewDialog";

export const STATUS_TEXT: Record<ProposalStatus, string> = {
  pending: "Waiting for you",
  applied: "Applied",
  cancelled: "Cancelled",
  failed: "Did not go through",
  undone: "Undone",
};

const STATUS_CLASSES: Record<ProposalStatus, string> = {
  pending: "bg-primary/15 text-primary",
  applied: "bg-green-500/15 text-green-700 dark:text-green-400",
  failed: "bg-destructive/15 text-destructive",
  cancelled: "bg-muted text-muted-foreground",
  undone: "bg-muted text-muted-foreground",
};

export interface ProposalCardProps {
  proposal: Proposal;
  status: ProposalStatus;
  undo?: Proposal;
  outcome: string;
  busy: boolean;
  onApply(proposal: Proposal): void;
  onCancel(): void;
  onUndo(): void;
}

export function ProposalCard({
  proposal,
  status,
  undo,
  outcome,
  busy,
  onApply,
  onCancel,
  onUndo,
}: ProposalCardProps) {
  const [reviewing, setReviewing] = useState(false);
  const label = proposalLabel(proposal);
  const target = proposalTarget(proposal);
  const diff = useMemo(() => proposalDiffRows(proposal), [proposal]);
  const compact = compactDiffRows(diff);
  const pending = status === "pending";

  return (
    <section
      aria-label={`${label}: ${target}`}
      className={cn("grid gap-2 rounded-lg border p-3 text-sm", pending ? "border-primary" : "border-border")}
    >
      <header className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <p className="font-medium">{label}</p>
          <p className="truncate font-mono text-xs text-muted-foreground">{target}</p>
        </div>
        <span className={cn("shrink-0 rounded-md px-2 py-0.5 text-xs font-medium", STATUS_CLASSES[status])}>
          {STATUS_TEXT[status]}
        </span>
      </header>
      {isNoteProposal(proposal) ? (
        <>
          <DiffTable rows={compact.rows} mode="compact" />
          {compact.hidden > 0 ? (
            <p className="text-xs text-muted-foreground">
              and {compact.hidden} more changed {compact.hidden === 1 ? "line" : "lines"}
            </p>
          ) : null}
        </>
      ) : (
        <FieldRows rows={proposalFieldRows(proposal).slice(0, 3)} />
      )}
      {outcome !== "" ? <p className="text-xs">{outcome}</p> : null}
      <div className="flex flex-wrap gap-2">
        {pending ? (
          <>
            <Button size="sm" busy={busy} onClick={() => onApply(proposal)}>
              Apply
            </Button>
            <Button size="sm" variant="outline" disabled={busy} onClick={() => setReviewing(true)}>
              Review
            </Button>
            <Button size="sm" variant="ghost" disabled={busy} onClick={onCancel}>
              Cancel
            </Button>
          </>
        ) : (
          <>
            <Button size="sm" variant="outline" onClick={() => setReviewing(true)}>
              See the change
            </Button>
            {status === "applied" && undo ? (
              <Button size="sm" variant="outline" disabled={busy} onClick={onUndo}>
                Undo
              </Button>
            ) : null}
          </>
        )}
      </div>
      <ProposalReviewDialog
        open={reviewing}
        onOpenChange={setReviewing}
        proposal={proposal}
        diff={diff}
        readOnly={!pending}
        busy={busy}
        onApply={onApply}
        onCancel={onCancel}
      />
    </section>
  );
}
