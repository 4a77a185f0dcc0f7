function f = demo_progress(iters)
%DEMO_PROGRESS  Report function for NANOMEX_LBFGS: the objective every tenth.
%   F = DEMO_PROGRESS(ITERS) returns a function of (iteration, objective,
%   point) that prints the objective every tenth of ITERS iterations.
every = max(1, round(iters / 10));
f = @(it, fx, x) report(it, fx, every);
end

function report(it, fx, every)
if mod(it, every) == 0
  demo_say('   iteration %4d  objective %.6f\n', it, fx);
end
end
