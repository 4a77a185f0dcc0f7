% err = expect_error (id, fn)
% err = expect_error (id, fn, pattern)
%
% Calls fn () and fails unless it raises an error with identifier id (and,
% when pattern is given, a message matching that regular expression).
% A call that succeeds fails the check. Returns the error raised.
function err = expect_error (id, fn, pattern)
  raised = false;
  try
    fn ();
  catch err
    raised = true;
  end
  if (! raised)
    error ("expect_error: no error raised; expected %s", id);
  end
  if (! strcmp (err.identifier, id))
    error ("expect_error: expected %s, got '%s': %s", id, err.identifier, err.message);
  end
  if (nargin > 2 && isempty (regexp (err.message, pattern, "once")))
    error ("expect_error: the message of %s does not match '%s': %s", id, pattern, err.message);
  end
end
