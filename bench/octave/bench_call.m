% out = bench_call (fn, nout): calls fn () asking for nout results and
% returns them in a cell; nout = 0 calls it as a statement (a module that
% works in place returns nothing).
function out = bench_call (fn, nout)
  if (nout == 0)
    fn ();
    out = {};
  else
    out = cell (1, nout);
    [out{1:nout}] = fn ();
  end
end
