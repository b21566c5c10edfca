import { useId } from "react";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Textarea } from "@/components/ui/textarea";
import { TimeField } from "@/components/ui/time-field";
import type { Proposal } from "../proposals/types";
import { editableProposalFields, fieldValue, type EditableField } from "./fieldRows";

interface Props {
  proposal: Proposal;
  values: Record<string, string>;
  onChange(key: string, value: string): void;
}

function Field({
  field,
  value,
  onChange,
}: {
  field: EditableField;
  value: string;
  onChange(value: string): void;
}) {
  const id = useId();
  return (
    <div className="grid gap-1.5">
      <Label htmlFor={id}>{field.label}</Label>
      {field.control === "multiline" ? (
        <Textarea
          id={id}
          rows={14}
          className="font-mono"
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      ) : field.control === "time" ? (
        <TimeField id={id} value={value} onChange={onChange} />
      ) : (
        <Input id={id} type={field.control} value={value} onChange={(e) => onChange(e.target.value)} />
      )}
    </div>
  );
}

/** The editable fields of a proposal; values start from the working copy. */
export function ProposalFieldEditor({ proposal, values, onChange }: Props) {
  return (
    <div className="grid gap-3">
      {editableProposalFields(proposal).map((field) => (
        <Field
          key={field.key}
          field={field}
          value={values[field.key] ?? fieldValue(proposal, field.key)}
          onChange={(value) => onChange(field.key, value)}
        />
      ))}
    </div>
  );
}
