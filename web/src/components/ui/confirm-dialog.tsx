import { useCallback, useRef, useState } from "react";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "./alert-dialog";

interface Question {
  text: string;
  confirmLabel: string;
  resolve: (yes: boolean) => void;
}

/**
 * The page's own yes-or-no question in place of the browser's `confirm()`: `ask` resolves to
 * true only when the user confirms; Cancel, Escape or a newer question give false. Render
 * `element` once where the question should live.
 */
export function useConfirm() {
  const [question, setQuestion] = useState<Question | null>(null);
  const questionRef = useRef<Question | null>(null);

  const ask = useCallback(
    (text: string, confirmLabel = "Delete") =>
      new Promise<boolean>((resolve) => {
        questionRef.current?.resolve(false);
        const next = { text, confirmLabel, resolve };
        questionRef.current = next;
        setQuestion(next);
      }),
    [],
  );

  const finish = (yes: boolean) => {
    const current = questionRef.current;
    questionRef.current = null;
    setQuestion(null);
    current?.resolve(yes);
  };

  const element = (
    <AlertDialog open={question !== null} onOpenChange={(open) => !open && finish(false)}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{question?.text}</AlertDialogTitle>
          <AlertDialogDescription className="sr-only">{question?.text}</AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel autoFocus onClick={() => finish(false)}>
            Cancel
          </AlertDialogCancel>
          <AlertDialogAction variant="destructive" onClick={() => finish(true)}>
            {question?.confirmLabel}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );

  return { ask, element };
}
