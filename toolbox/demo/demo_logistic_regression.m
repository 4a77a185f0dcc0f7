function r = demo_logistic_regression(data, opts)
%DEMO_LOGISTIC_REGRESSION  Multinomial logistic regression on the pixels.
%   R = DEMO_LOGISTIC_REGRESSION(DATA, OPTS) fits logistic regression with
%   a bias (a row of ones appended to the images) with LOGISTIC_OBJECTIVE
%   and L-BFGS. R has the test accuracy (acc) and the time.
if nargin < 2, opts = demo_options(); end
if opts.quick, iters = 40; else, iters = 150; end
demo_title(opts, 'Multinomial logistic regression with logistic_objective and L-BFGS, %d iterations', iters);
t0 = tic();
S = size(data.Xtr, 2);
T = size(data.Xte, 2);
W = demo_fit_logistic([data.Xtr; ones(1, S)], data.ytr, data.K, 1e-4, iters);
r.acc = mean(demo_argmax(W * [data.Xte; ones(1, T)]) == data.yte);
r.time = toc(t0);
demo_say('   test accuracy %.4f (%.1f s)\n', r.acc, r.time);
end
