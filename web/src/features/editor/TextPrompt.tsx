import { useCallback, useRef, useState, type FormEvent } from "react";
import { Button } from "@/components/ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";

interface Question {
  text: string;
  resolve: (answer: string | null) => void;
}

/** A simple modal text question with a cancel; `ask` resolves to the answer, or null when cancelled. */
export function useTextPrompt() {
  const [question, setQuestion] = useState<Question | null>(null);
  const [answer, setAnswer] = useState("");
  const questionRef = useRef<Question | null>(null);
  // The answer is handed over once the dialog has closed and let go of the focus, so whatever acts
  // on it can focus its own field; an answered question also keeps the focus from going back.
  const settle = useRef<{ answered: boolean; resolve: () => void } | null>(null);

  const ask = useCallback(
    (text: string) =>
      new Promise<string | null>((resolve) => {
        questionRef.current?.resolve(null);
        const next = { text, resolve };
        questionRef.current = next;
        setAnswer("");
        setQuestion(next);
      }),
    [],
  );

  const finish = (value: string | null) => {
    const current = questionRef.current;
    questionRef.current = null;
    setQuestion(null);
    if (current) settle.current = { answered: value !== null, resolve: () => current.resolve(value) };
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    finish(answer);
  };

  const element = (
    <Dialog open={question !== null} onOpenChange={(open) => !open && finish(null)}>
      <DialogContent
        className="sm:max-w-md"
        onCloseAutoFocus={(event) => {
          const done = settle.current;
          settle.current = null;
          if (done?.answered) event.preventDefault();
          done?.resolve();
        }}
      >
        <form onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{question?.text}</DialogTitle>
            <DialogDescription className="sr-only">{question?.text}</DialogDescription>
          </DialogHeader>
          <Input
            autoFocus
            aria-label={question?.text}
            value={answer}
            onChange={(event) => setAnswer(event.target.value)}
          />
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => finish(null)}>
              Cancel
            </Button>
            <Button type="submit">OK</Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );

  return { ask, element };
}
