import { useMemo, useState } from "react";
import { Button } from "@/components/ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/components/ui/dialog";
import { isNoteProposal, proposalLabel, proposalTarget, type Proposal } from "../proposals/types";
import { DiffTable } from "./DiffTable";
import { FieldRows } from "./FieldRows";
import { countChanges, proposalDiffRows, withContextRows, type DiffRow } from "./diffRows";
import {
  editableProposalFields,
  hasUnreadableTime,
  mergeProposalEdits,
  proposalFieldRows,
} from "./fieldRows";
import { ProposalFieldEditor } from "./ProposalFieldEditor";

export interface ProposalReviewDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  proposal: Proposal;
  diff: DiffRow[];
  readOnly: boolean;
  busy: boolean;
  onApply(proposal: Proposal): void;
  onCancel(): void;
}

export function ProposalReviewDialog(props: ProposalReviewDialogProps) {
  return (
    <Dialog open={props.open} onOpenChange={props.onOpenChange}>
      {/* Mounted afresh at every opening, so the working copy starts from the proposal. */}
      {props.open ? <ReviewContent {...props} /> : null}
    </Dialog>
  );
}

function ReviewContent({
  proposal,
  diff,
  readOnly,
  busy,
  onApply,
  onCancel,
  onOpenChange,
}: ProposalReviewDialogProps) {
  const [edits, setEdits] = useState<Record<string, string> | null>(null);
  const [editing, setEditing] = useState(false);
  const working = useMemo(() => (edits ? mergeProposalEdits(proposal, edits) : proposal), [edits, proposal]);
  const rows = useMemo(() => (edits ? proposalDiffRows(working) : diff), [edits, working, diff]);
  const isNote = isNoteProposal(working);
  const counts = countChanges(rows);
  const editable = !readOnly && editableProposalFields(proposal).length > 0;
  // Once anything was typed it is the user's version, even when the old value was typed back.
  const edited = edits !== null;
  const unreadable = edits !== null && hasUnreadableTime(proposal, edits);

  return (
    <DialogContent className="sm:max-w-3xl">
      <DialogHeader>
        <DialogTitle>{proposalLabel(working)}</DialogTitle>
        <DialogDescription className="font-mono">{proposalTarget(working)}</DialogDescription>
        {isNote ? (
          <p className="text-sm text-muted-foreground">
            {counts.added} added, {counts.removed} removed
          </p>
        ) : null}
      </DialogHeader>
      {editing ? (
        <ProposalFieldEditor
          proposal={working}
          values={edits ?? {}}
          onChange={(key, value) => setEdits((current) => ({ ...current, [key]: value }))}
        />
      ) : isNote ? (
        <DiffTable rows={withContextRows(rows)} mode="full" />
      ) : (
        <FieldRows rows={proposalFieldRows(working)} />
      )}
      <DialogFooter>
        {readOnly ? (
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Close
          </Button>
        ) : (
          <>
            <Button
              variant="outline"
              disabled={busy}
              onClick={() => {
                onOpenChange(false);
                onCancel();
              }}
            >
              Cancel
            </Button>
            {editable ? (
              <Button variant="outline" disabled={busy} onClick={() => setEditing((current) => !current)}>
                {editing ? "Back to the diff" : "Edit proposal"}
              </Button>
            ) : null}
            <Button
              busy={busy}
              disabled={unreadable}
              onClick={() => {
                onOpenChange(false);
                onApply(working);
              }}
            >
              {edited ? "Apply my version" : "Apply"}
            </Button>
          </>
        )}
      </DialogFooter>
    </DialogContent>
  );
}
